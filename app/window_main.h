#pragma once
// `burglar play` (and `burglar` where there is a display): the game in a window, from the launch
// scene with the saved progress, the log in the state folder (on standard output too with
// --log), analytics in local files and sound through SDL2_mixer (silent when there is no audio
// device).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

namespace burglar {

struct Picture;
class PlaySession;
class StepPacer;
class WindowInput;
class WindowInspector;

struct WindowOptions {
  int width = 540;   // [Units: px] portrait by default
  int height = 960;  // [Units: px]
  bool fullscreen = false;
  std::optional<std::filesystem::path> save;  // the data folder's settings.db when unset
  std::filesystem::path contentDir;
  // The game log's folder: the state folder ($XDG_STATE_HOME/burglar) when unset.
  std::optional<std::filesystem::path> logFolder;
  bool printLog = false;  // the log lines on standard output as well
  int scene = 0;          // where play starts: the launch scene, which goes on to the saved level
  // Use SDL's offscreen video driver when no display can be opened (tests without a display).
  bool allowOffscreenDriver = false;
  bool sceneGiven = false;                      // `scene` was asked for on the command line
  std::optional<uint64_t> seed;                 // random numbers; a fresh seed when unset
  std::optional<std::filesystem::path> trace;   // write the trace here, as simulate does
  std::optional<std::filesystem::path> record;  // write the session here as an input script
  std::optional<std::filesystem::path> replay;  // play this input script
  bool autoplay = false;                        // let the bot play
};

// The running game in its window. One frame is PollEvents, Step (which draws) and Present.
class WindowGame {
 public:
  // Null with the reason in `error`; `noWindow` tells that no window or OpenGL context could be
  // opened at all (rather than the game failing to start).
  static std::unique_ptr<WindowGame> Open(const WindowOptions& options, std::ostream& err,
                                          std::string& error, bool* noWindow = nullptr);
  // With a session already prepared from `options` (PlaySession::Prepare).
  static std::unique_ptr<WindowGame> Open(const WindowOptions& options,
                                          std::unique_ptr<PlaySession> session, std::ostream& err,
                                          std::string& error, bool* noWindow = nullptr);
  ~WindowGame();

  // Takes the window's events into the game's input; false once the window was closed.
  bool PollEvents();
  // One frame of `dt` game seconds, drawn into the back buffer. The window's loop always steps
  // kFrameStep, the step of headless runs.
  void Step(float dt);
  // The steps `realSeconds` of real time call for at the pacer's speed (none while paused, none
  // past a replayed recording's end), each a Step of kFrameStep; when there are none the present
  // state is drawn again. Returns the steps run.
  int Advance(double realSeconds);
  PlaySession& session();
  StepPacer& pacer();
  // Ends the session (a recording's end line); false with the reason when a file failed.
  bool Finish(std::string& error);
  void Present();
  // What the last Step drew (read before Present).
  Picture ReadBackBuffer() const;

  engine::Engine& engine();
  WindowInput& input();
  WindowInspector& inspector();  // F1, F5
  bool vsync() const;
  bool fullscreen() const;
  glm::ivec2 drawableSize() const;  // [Units: px] the window's picture
  // The frame-time overlay's text, shown while the overlay is on (F3).
  void ShowFrameTimes(const std::string& text);
  std::string Describe() const;           // the OpenGL context and the video driver
  std::filesystem::path logFile() const;  // where the log goes; empty when nowhere

 private:
  WindowGame();
  void Resize();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Exit status 0 when the window was closed, 1 when the game could not run, 2 for a bad option
// (an input script that cannot be replayed, a trace or recording file that cannot be written).
// `noWindow` is set when no window or OpenGL context could be opened at all (nothing was run).
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err,
              bool* noWindow = nullptr);

}  // namespace burglar
