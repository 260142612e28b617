// The headless program's window commands: the window program runs them in its place, so the
// headless program starts without loading SDL, its mixer's codecs or OpenGL.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "app/window_front_end.h"

namespace burglar {

namespace {

// Both window commands come down to Exec; the parsed options are ignored because the other program
// receives the raw arguments in args_ instead.
class HandOver final : public WindowFrontEnd {
 public:
  HandOver(std::string program, std::vector<std::string> args)
      : program_(std::move(program)), args_(std::move(args)) {}

  bool DisplayAvailable() override {
    // A variable that is set but empty counts as no display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
      if (const char* value = std::getenv(name); value && *value) return true;
    return false;
  }
  int Play(const WindowOptions&, std::ostream& out, std::ostream& err, bool*) override {
    return Exec(out, err);
  }
  int Screenshot(const ScreenshotOptions&, std::ostream& out, std::ostream& err) override {
    return Exec(out, err);
  }

 private:
  // On success execv replaces this process and never returns, so the code after it runs only on
  // failure. Both streams are flushed first because text still in their buffers would be lost with
  // the old process image. errno is copied at once, before the stream writes can change it.
  int Exec(std::ostream& out, std::ostream& err) {
    std::vector<char*> argv;
    argv.push_back(program_.data());
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    out.flush();
    err.flush();
    execv(program_.c_str(), argv.data());
    const int error = errno;
    err << "burglar: cannot start the window program '" << program_ << "': " << std::strerror(error)
        << "\n";
    return 1;
  }

  std::string program_;
  std::vector<std::string> args_;
};

}  // namespace

std::unique_ptr<WindowFrontEnd> HandOverFrontEnd(std::string program,
                                                 std::vector<std::string> args) {
  return std::make_unique<HandOver>(std::move(program), std::move(args));
}

// Looks beside the running executable: /opt/game/burglar gives /opt/game/burglar-window. If the
// link cannot be read, the current folder is used.
std::string WindowProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::path(".") : self.parent_path();
  return (folder / "burglar-window").string();
}

}  // namespace burglar
