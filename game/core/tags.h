#pragma once
// The tags the game's code looks for; scenes and prefabs use the same words.

namespace game::core {

inline constexpr const char* kPlayerTag = "Player";  // the burglar's model
inline constexpr const char* kBotTag = "bot";        // a resident's catch volume
inline constexpr const char* kLargeLootTag = "UO";   // loot carried to the car, sold at auction
inline constexpr const char* kWallTag = "wall";      // a wall that fades when it hides the burglar
inline constexpr const char* kUntagged = "Untagged";

}  // namespace game::core
