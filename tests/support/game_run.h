#pragma once
// A whole game run in-process, through the code path of `burglar simulate`: the headless
// services, the engine with its subsystems, the real content and the frame runner. The trace is
// kept in memory and the engine stays open, so a scenario can look at the world between runs.
//
//   test::GameRun run;                 // fresh process-wide state, empty save
//   run.Start(0);                      // the launch scene, as the game starts
//   run.Play(10.0, script);            // 10 s of game time with scripted input
//   run.Play(60.0, {}, run.Bot());     // or with the autoplay bot
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_script.h"
#include "app/input_sink.h"
#include "app/simulate.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/storage/memory_settings.h"

namespace test {

// Puts the game's process-wide state back to its start values (one process runs many games).
void ResetGameStatics();

class GameRun {
 public:
  // `save` outlives the run when given (a relaunch shares it); else the run has its own.
  explicit GameRun(engine::MemorySettings* save = nullptr, uint64_t seed = 1);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  void Start(int scene);
  // Runs `seconds` of game time; script events are at times relative to now.
  void Play(double seconds, const std::vector<burglar::InputEvent>& script = {},
            burglar::Autoplay* bot = nullptr);
  // Runs until `done()` holds after a frame, or `seconds` have passed; true if it held.
  template <class F>
  bool PlayUntil(F done, double seconds, burglar::Autoplay* bot = nullptr) {
    const double end = Now() + seconds;
    while (Now() < end - 1e-9) {
      Play(burglar::kFrameStep, {}, bot);
      if (done()) return true;
    }
    return false;
  }
  burglar::Autoplay* Bot();

  engine::Engine& engine() const { return *game_.engine; }
  engine::MemorySettings& save() const { return *save_; }
  const std::vector<std::string>& trace() const { return lines_; }
  double Now() const;
  int scene() const;

  // Trace lines with a field `"key":value` text inside, from line `from` on.
  std::vector<std::string> Lines(const std::string& fragment, size_t from = 0) const;
  // The "t" of a trace line.
  static double TimeOf(const std::string& line);

  // Scripted input, built in code (times relative to the next Play).
  static burglar::InputEvent Click(double t, const std::string& target);
  static burglar::InputEvent Pointer(double t, burglar::InputEvent::Op op, glm::vec2 at);
  // Walks the burglar toward world point `goal` with the joystick for `seconds`, turning with
  // the camera; returns true if he came within `near` units (ground distance).
  bool WalkTo(glm::vec3 goal, double seconds, float near = 0.6f);
  glm::vec3 BurglarPosition() const;
  // Every input event sent so far (script, walker and bot), as an input script's text.
  std::string RecordedScript() const;

 private:
  std::unique_ptr<engine::MemorySettings> ownSave_;
  engine::MemorySettings* save_;
  std::vector<std::string> lines_;
  engine::Trace trace_;
  engine::RecordingDiagnostics diagnostics_;
  std::unique_ptr<engine::TypeRegistry> types_;
  std::unique_ptr<burglar::HeadlessServices> services_;
  burglar::GameEngine game_;
  class RecordingSink;
  std::unique_ptr<RecordingSink> sink_;
  std::unique_ptr<burglar::Autoplay> bot_;
  uint64_t seed_;
  bool holding_ = false;
};

class GameRun::RecordingSink final : public burglar::InputSink {
 public:
  RecordingSink(const engine::Engine& engine, engine::Input& input, engine::UISystem& ui)
      : engine_(engine), sink_(input, ui) {}
  // Kept with the game time of the frame it goes into, as an input script gives it.
  void Deliver(const burglar::InputEvent& event) override;
  std::vector<burglar::InputEvent> events;

 private:
  const engine::Engine& engine_;
  burglar::EngineInputSink sink_;
};

}  // namespace test
