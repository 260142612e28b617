#pragma once
// Where the settings database lives when no path is given:
// $XDG_DATA_HOME/burglar/settings.db, or ~/.local/share/burglar/settings.db.
#include <filesystem>

namespace engine {

std::filesystem::path DefaultSettingsPath();

}  // namespace engine
