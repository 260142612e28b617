#pragma once
// `burglar play` (and `burglar` where there is a display): the game in a window, from the launch
// scene with the saved progress, the log on standard output, analytics in local files and sound
// through SDL2_mixer (silent when there is no audio device).
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace burglar {

struct WindowOptions {
  int width = 540;   // [Units: px] portrait by default
  int height = 960;  // [Units: px]
  bool fullscreen = false;
  std::optional<std::filesystem::path> save;  // the data folder's settings.db when unset
  std::filesystem::path contentDir;
};

// Exit status 0 when the window was closed, 1 when the game could not run. `noWindow` is set
// when no window or OpenGL context could be opened at all (nothing was run).
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err,
              bool* noWindow = nullptr);

}  // namespace burglar
