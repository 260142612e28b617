#pragma once
// The game's name: its data and config folders are named after it, and the environment
// settings of its service keys start with it.
#include <string_view>

namespace game::core {

inline constexpr std::string_view kGameName = "burglar";

}  // namespace game::core
