#include "engine/storage/settings_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {

namespace {

std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path DefaultDataDirectory(std::string_view appName) {
  std::filesystem::path data;
  // Relative values are to be ignored, as the base-directory convention says.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    data = xdg;
  } else {
    data = HomeDirectory() / ".local" / "share";
  }
  return data / std::string(appName);
}

std::filesystem::path DefaultSettingsPath(std::string_view appName) {
  return DefaultDataDirectory(appName) / "settings.db";
}

}  // namespace engine
