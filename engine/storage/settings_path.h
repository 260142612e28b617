#pragma once
// Where the game keeps its files when no path is given: $XDG_DATA_HOME/burglar, or
// ~/.local/share/burglar; the settings database is settings.db in there.
#include <filesystem>

namespace engine {

std::filesystem::path DefaultDataDirectory();
std::filesystem::path DefaultSettingsPath();

}  // namespace engine
