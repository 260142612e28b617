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

// $variable when it names an absolute folder, else ~/.local/<fallback>. Relative values are to
// be ignored, as the base-directory convention says.
std::filesystem::path BaseDirectory(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg && *xdg == '/') return xdg;
  return HomeDirectory() / ".local" / fallback;
}

}  // namespace

std::filesystem::path DefaultDataDirectory(std::string_view appName) {
  return BaseDirectory("XDG_DATA_HOME", "share") / std::string(appName);
}

std::filesystem::path DefaultStateDirectory(std::string_view appName) {
  return BaseDirectory("XDG_STATE_HOME", "state") / std::string(appName);
}

std::filesystem::path DefaultSettingsPath(std::string_view appName) {
  return DefaultDataDirectory(appName) / "settings.db";
}

}  // namespace engine
