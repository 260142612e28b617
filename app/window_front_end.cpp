/*
 * Connects the command line to the window code linked into this program. InProcess forwards its
 * calls to RunWindow, RunScreenshot and the display test, and the short RunCommandLine supplies
 * one to the full version.
 */
#include "app/window_front_end.h"

#include "app/cli.h"
#include "app/render_screenshot.h"
#include "app/window_main.h"
#include "app/window_surface.h"

namespace burglar {

namespace {

class InProcess final : public WindowFrontEnd {
 public:
  // The qualified name reaches the free function; without it the method would call itself.
  bool DisplayAvailable() override { return burglar::DisplayAvailable(); }
  int Play(const WindowOptions& options, std::ostream& out, std::ostream& err,
           bool* noWindow) override {
    return RunWindow(options, out, err, noWindow);
  }
  int Screenshot(const ScreenshotOptions& options, std::ostream& out, std::ostream& err) override {
    return RunScreenshot(options, out, err);
  }
};

}  // namespace

std::unique_ptr<WindowFrontEnd> InProcessFrontEnd() {
  return std::make_unique<InProcess>();
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Lives on the stack, so it must not be used after the call.
  InProcess windows;
  return RunCommandLine(args, out, err, windows);
}

}  // namespace burglar
