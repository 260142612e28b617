#pragma once
// The commands that need a window or an OpenGL context (play, screenshot, and plain burglar on a
// display) behind one interface, so the command line can be linked without the window's
// libraries. The `burglar` program hands these commands over to the `burglar-window` program
// next to it (HandOverFrontEnd); `burglar-window`, and the tests, run them in the same process
// (InProcessFrontEnd).
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace burglar {

struct WindowOptions;
struct ScreenshotOptions;

class WindowFrontEnd {
 public:
  virtual ~WindowFrontEnd() = default;
  // True when a display that shows windows is there.
  virtual bool DisplayAvailable() = 0;
  // As RunWindow and RunScreenshot (window_main.h, render_screenshot.h).
  virtual int Play(const WindowOptions& options, std::ostream& out, std::ostream& err,
                   bool* noWindow) = 0;
  virtual int Screenshot(const ScreenshotOptions& options, std::ostream& out,
                         std::ostream& err) = 0;
};

// Runs the window commands here (links SDL2, SDL2_mixer and OpenGL).
std::unique_ptr<WindowFrontEnd> InProcessFrontEnd();

// Replaces this process with `program` run on `args` (the whole command line) for a window
// command; returns only when that program cannot be started, with exit status 1 and the reason
// on `err`. A display counts as there when DISPLAY or WAYLAND_DISPLAY is set; the window
// program looks closer and falls back to the headless demo itself.
std::unique_ptr<WindowFrontEnd> HandOverFrontEnd(std::string program,
                                                 std::vector<std::string> args);

// The window program beside the running executable ("<its folder>/burglar-window").
std::string WindowProgramPath();

}  // namespace burglar
