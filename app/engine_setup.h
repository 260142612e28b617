#pragma once
// Creating the game's engine: the type registry, the services and the subsystems.
//
//   auto types = CreateTypeRegistry();
//   HeadlessServices services(trace, save, seed, diagnostics);
//   GameEngine game = CreateEngine(*types, services.services(), contentDir);
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/analytics_tee.h"
#include "engine/audio/audio_output.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/log/trace_game_log.h"
#include "engine/platform/analytics_file.h"
#include "engine/platform/analytics_recording.h"
#include "engine/platform/haptics.h"
#include "engine/platform/reachability_fixed.h"
#include "engine/platform/seeded_random.h"
#include "engine/setup/media_module.h"
#include "engine/storage/sqlite_settings.h"
#include "engine/storage/traced_settings.h"

namespace burglar {

// Scene files, relative to the content folder; the index is the scene number
// (0 the launch scene, 1 to 6 the levels).
const std::vector<std::string>& BuildList();
inline constexpr int kLastScene = 6;

// The content folder of this build (overridable on the command line).
std::filesystem::path DefaultContentDir();

// Every component type scene files can name: the engine's and the game's.
std::unique_ptr<engine::TypeRegistry> CreateTypeRegistry();

// The services of a headless run. Everything the game does that leaves the process (log lines,
// analytics, sounds, haptics, stored settings, scene loads) is recorded into one trace.
class HeadlessServices {
 public:
  HeadlessServices(engine::Trace& trace, engine::StoredSettings& save, uint64_t seed,
                   engine::Diagnostics& diagnostics);
  engine::Services services();
  const engine::RecordingAnalytics& analytics() const { return analytics_; }

 private:
  engine::Trace& trace_;
  engine::Diagnostics& diagnostics_;
  engine::TraceGameLog log_;
  engine::TracedSettings settings_;
  engine::RecordingHaptics haptics_;
  engine::SeededRandom random_;
  engine::FixedReachability reachability_;
  engine::RecordingAnalytics analytics_;
};

// The services of the window: the game log into `log` (standard output when null), settings in
// the SQLite database at `savePath`, analytics appended to a local JSON-lines file beside it, no
// vibration motor. Everything the game does that leaves the process also goes into `trace`, line
// for line as a headless run with the same seed would record it (the form without a trace keeps
// one of its own that nobody reads, and takes a fresh seed).
class DesktopServices {
 public:
  explicit DesktopServices(const std::filesystem::path& savePath, engine::GameLog* log = nullptr);
  DesktopServices(const std::filesystem::path& savePath, uint64_t seed, engine::Trace& trace,
                  engine::GameLog* log = nullptr);
  engine::Services services();
  const engine::SqliteSettings& save() const { return save_; }
  engine::Trace& trace() { return trace_; }

 private:
  DesktopServices(const std::filesystem::path& savePath, uint64_t seed, engine::Trace* trace,
                  std::unique_ptr<engine::Trace> own, engine::GameLog* log);

  // The game log into the given log (standard output when none) and into the trace.
  class Log final : public engine::GameLog {
   public:
    Log(engine::GameLog* log, engine::Trace& trace) : log_(log), trace_(trace) {}
    void Write(std::string_view line) override;

   private:
    engine::StdoutGameLog stdout_;
    engine::GameLog* log_;
    engine::Trace& trace_;
  };

  std::unique_ptr<engine::Trace> ownTrace_;
  engine::Trace& trace_;
  Log log_;
  engine::StderrDiagnostics diagnostics_;
  engine::SqliteSettings save_;
  engine::TracedSettings settings_;
  engine::RecordingHaptics haptics_;
  engine::SeededRandom random_;
  engine::FixedReachability reachability_;
  std::string analyticsProblem_;
  engine::FileAnalytics analytics_;
  engine::RecordingAnalytics tracedAnalytics_;
  AnalyticsTee analyticsTee_;
};

// A seed for a session nobody gave one: different every time.
uint64_t FreshSeed();

struct GameEngine {
  std::unique_ptr<engine::Engine> engine;
  engine::MediaSubsystems media;
};

// The engine with its subsystems in frame order: physics, navigation, input, UI, animation,
// audio, rendering. `audio` null plays nothing (headless) and
// records each sound in the trace. The analytics and ads facades are bound to its services.
GameEngine CreateEngine(const engine::TypeRegistry& types, engine::Services services,
                        const std::filesystem::path& contentDir,
                        engine::AudioOutput* audio = nullptr);

}  // namespace burglar
