#pragma once
// Where an application keeps its files when no path is given: $XDG_DATA_HOME/<appName>, or
// ~/.local/share/<appName>; the settings database is settings.db in there.
#include <filesystem>
#include <string_view>

namespace engine {

std::filesystem::path DefaultDataDirectory(std::string_view appName);
std::filesystem::path DefaultSettingsPath(std::string_view appName);

}  // namespace engine
