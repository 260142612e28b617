#pragma once
// A virtual X display for window tests: where no display is set and Xvfb is installed, starts
// one for the test's life and points DISPLAY at it, so SDL opens a real X11 window (with Mesa's
// software OpenGL) rather than falling back to its offscreen driver.
#include <sys/types.h>
#include <string>

namespace test {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":N" of the server started here; "" when a display was already set or none could start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace test
