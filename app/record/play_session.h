#pragma once
// What a window session plays with besides the player: the trace it writes (`--trace`), the
// recording it makes (`--record`), the input script it replays (`--replay`) and the bot
// (`--autoplay`), and where it starts from (scene, seed, save).
//
//   auto session = PlaySession::Prepare(options, error);  // checks every file first
//   DesktopServices services(session->savePath(), session->seed(), session->trace());
//   session->Begin(engine, services.save());               // before the scene loads
//   each game step: session->BeforeFrame(engine); engine.Step(kFrameStep);
//   session->Finish(engine);                               // the recording's end line
//
// A replay plays on a fresh save in a temporary folder, filled from the recording's session
// line when it has one, so the player's save is never touched; the scene and the seed come from
// that line too. While a script or the bot plays, the player's own pointer input is not used.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/input_script.h"
#include "app/input_sink.h"
#include "app/inspector/line_tail.h"
#include "app/record/session_recorder.h"
#include "app/record/step_pacer.h"
#include "app/temp_folder.h"
#include "engine/log/trace.h"

namespace engine {
class Engine;
class StoredSettings;
}  // namespace engine

namespace burglar {

class Autoplay;
struct WindowOptions;

class PlaySession {
 public:
  // Null, with the reason in `error`, for a bad script or a file that cannot be written (before
  // any file or save is touched).
  static std::unique_ptr<PlaySession> Prepare(const WindowOptions& options, std::string& error);
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  const std::filesystem::path& savePath() const { return savePath_; }
  uint64_t seed() const { return seed_; }
  int scene() const { return scene_; }
  engine::Trace& trace() { return trace_; }
  // The trace's last lines, as `--trace` writes them (kept whether or not it writes a file).
  const LineTail& recentTrace() const { return recentTrace_; }
  // Whether the engine keeps the reference screen of 1080 x 1920 whatever the window's shape, as
  // a session that is recorded, traced or replayed must (it is fitted into the window with bars).
  bool referenceScreen() const { return referenceScreen_; }
  bool replaying() const { return replay_; }
  StepPacer& pacer() { return pacer_; }

  // Once the engine exists, before its first scene loads: the recording's session line holds
  // the save's values as they are now.
  void Begin(engine::Engine& engine, const engine::StoredSettings& save);
  // Where the window's own pointer input goes: the game, or nowhere while a script or the bot
  // plays.
  InputSink& playerInput();
  // Before each game step: the script's events due in that step, then the bot's.
  void BeforeFrame(engine::Engine& engine);
  // Before each step the pacer allows: false once a replayed recording has reached the moment its
  // session ended (the replay is then paused there; it goes on when asked to).
  bool ReadyToStep(const engine::Engine& engine);
  // After the last step: the recording's end line. False when a file could not be written,
  // with the reason in `error`.
  bool Finish(const engine::Engine& engine, std::string& error);

  // The replay overlay: game time, the script's position, the speed ("" when nothing replays).
  std::string Status(const engine::Engine& engine) const;

 private:
  PlaySession();

  class NoInput final : public InputSink {
   public:
    void Deliver(const InputEvent&) override {}
  };

  std::filesystem::path savePath_;
  std::optional<TempFolder> tempSave_;
  uint64_t seed_ = 1;
  int scene_ = 0;
  bool referenceScreen_ = false;
  bool replay_ = false;

  std::optional<std::filesystem::path> traceFile_;
  std::unique_ptr<std::ofstream> traceOut_;
  LineTail recentTrace_;
  engine::Trace trace_;

  std::optional<std::filesystem::path> recordFile_;
  std::unique_ptr<SessionRecorder> recorder_;

  InputScript script_;
  size_t next_ = 0;  // the script's next event
  std::unique_ptr<Autoplay> bot_;
  StepPacer pacer_;
  bool pausedAtEnd_ = false;

  std::unique_ptr<InputSink> engineInput_;
  std::unique_ptr<RecordingSink> recording_;
  NoInput noInput_;
  InputSink* gameInput_ = &noInput_;
};

}  // namespace burglar
