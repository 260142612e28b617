#pragma once
// Where an application keeps its files when no path is given: $XDG_DATA_HOME/<appName>, or
// ~/.local/share/<appName>; the settings database is settings.db in there. What it may lose
// without harm (logs) goes to $XDG_STATE_HOME/<appName>, or ~/.local/state/<appName>.
#include <filesystem>
#include <string_view>

namespace engine {

std::filesystem::path DefaultDataDirectory(std::string_view appName);
std::filesystem::path DefaultSettingsPath(std::string_view appName);
std::filesystem::path DefaultStateDirectory(std::string_view appName);

}  // namespace engine
