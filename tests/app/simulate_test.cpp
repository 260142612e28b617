/*
 * Runs the headless simulation over small test content and checks the trace, the save and the
 * errors that come out of it. The first tests go through RunSimulate with options that share one
 * temporary folder. The later ones build an engine themselves and drive it with RunFrames, which
 * hands timed input events to a sink between frames. There the type registry, settings and
 * services are declared before the engine, so they are destroyed after it.
 */
#include "app/simulate.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "engine/input/input.h"
#include "engine/log/game_log.h"
#include "engine/storage/memory_settings.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/temp_dir.h"

namespace burglar {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(BURGLAR_TEST_DATA_DIR) / "app" / "content";

// Every run made with the same folder uses the same save.db; only the trace name differs. A test
// that needs a prepared save must write it there before the run.
SimulateOptions Options(const test::TempDir& dir, const std::string& traceName) {
  SimulateOptions o;
  o.contentDir = kContent;
  o.seconds = 1.0;
  o.save = dir / "save.db";
  o.trace = dir / traceName;
  o.quiet = true;
  return o;
}

// The second run starts from whatever the first left in the shared save.db and has no line
// listener, and its trace must still match byte for byte. The listener gets lines without their
// newline, so joining them with one each must rebuild the file.
TEST(Simulate, SameRunGivesTheSameTraceAndRecordsSceneLoads) {
  test::TempDir dir;
  std::vector<std::string> seen;
  std::ostringstream err;
  ASSERT_EQ(RunSimulate(Options(dir, "a.jsonl"), err,
                        [&seen](const std::string& line) { seen.push_back(line); }),
            0)
      << err.str();
  ASSERT_EQ(RunSimulate(Options(dir, "b.jsonl"), err), 0) << err.str();

  const std::string a = test::ReadFile(dir / "a.jsonl");
  EXPECT_EQ(a, test::ReadFile(dir / "b.jsonl"));
  std::string joined;
  for (const auto& line : seen) joined += line + "\n";
  EXPECT_EQ(a, joined);
  EXPECT_NE(a.find(R"("kind":"scene","index":0,"name":"launch")"), std::string::npos) << a;
  EXPECT_NE(a.find(R"("kind":"scene","index":1,"name":"level1")"), std::string::npos) << a;
}

TEST(Simulate, UsesTheGivenSave) {
  test::TempDir dir;
  {
    // The block closes this handle on the save before the simulation opens the same file.
    engine::SqliteSettings save(dir / "save.db");
    save.SetInt("level", 1);
    save.SetString("version", "an older one");
  }
  std::ostringstream err;
  ASSERT_EQ(RunSimulate(Options(dir, "t.jsonl"), err), 0) << err.str();
  engine::SqliteSettings save(dir / "save.db");
  EXPECT_EQ(save.GetInt("level"), 1);
  EXPECT_TRUE(save.status().problems.empty());
}

TEST(Simulate, SceneThatWillNotLoadFailsWithItsFile) {
  test::TempDir dir;
  SimulateOptions o = Options(dir, "t.jsonl");
  o.contentDir = fs::path(BURGLAR_TEST_DATA_DIR) / "app" / "broken";
  std::ostringstream err;
  // A scene that fails to load gives 1, and the message must name both the scene file and the
  // unknown behaviour in it.
  EXPECT_EQ(RunSimulate(o, err), 1);
  EXPECT_NE(err.str().find("launch.json"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("NoSuchBehaviour"), std::string::npos) << err.str();
}

// Notes the frame at which each event arrives.
class FrameNotingSink final : public InputSink {
 public:
  explicit FrameNotingSink(const engine::Engine& engine) : engine_(engine) {}
  // Pairs the event's time with the count of frames already run, which is 0 for an event that
  // arrives before the first frame. The sink keeps only a reference, so the engine must outlive
  // it.
  void Deliver(const InputEvent& event) override {
    arrivals.emplace_back(event.t, engine_.time().frameCount);
  }
  std::vector<std::pair<double, int64_t>> arrivals;

 private:
  const engine::Engine& engine_;
};

TEST(RunFrames, EventsArriveBeforeTheFirstFrameWhoseTimeHasReachedThem) {
  auto types = CreateTypeRegistry();
  engine::MemorySettings settings;
  engine::Services services;
  services.settings = &settings;
  GameEngine game = CreateEngine(*types, services, kContent);
  std::vector<InputEvent> events;
  // With 60 frames in the second, 0.5 is reached exactly by frame 29 (30/60), 0.98 needs 58.8
  // steps and so waits for frame 58 (59/60), and 0.99 waits for frame 59 (60/60). The event at 5.0
  // lies past the end of the run and is not delivered.
  for (double t : {0.0, 0.0, 0.01, 0.5, 0.98, 0.99, 5.0}) {
    InputEvent event;
    event.t = t;
    events.push_back(event);
  }

  // Frame k runs at game time (k + 1) / 60 s.
  FrameNotingSink sink(*game.engine);
  RunFrames(*game.engine, sink, events, 1.0);
  EXPECT_EQ(game.engine->time().frameCount, 60);
  const std::vector<std::pair<double, int64_t>> expected = {{0.0, 0},  {0.0, 0},   {0.01, 0},
                                                            {0.5, 29}, {0.98, 58}, {0.99, 59}};
  EXPECT_EQ(sink.arrivals, expected);
}

TEST(EngineInputSink, ScriptedPointersReachTheInputLayer) {
  auto types = CreateTypeRegistry();
  engine::MemorySettings settings;
  engine::RecordingDiagnostics diagnostics;
  engine::Services services;
  services.settings = &settings;
  services.diagnostics = &diagnostics;
  GameEngine game = CreateEngine(*types, services, kContent);
  EngineInputSink sink(*game.media.input, *game.media.ui);

  // The script has no "up", so the pointer must still be held at the last moved position when the
  // run ends. The click names a button that does not exist, which must leave a warning and not
  // stop the run.
  InputScript script = ParseInputScript(
      "{\"t\": 0, \"op\": \"down\", \"x\": 540, \"y\": 300}\n"
      "{\"t\": 0.1, \"op\": \"move\", \"x\": 600, \"y\": 380}\n"
      "{\"t\": 0.2, \"op\": \"click\", \"target\": \"NoSuchButton\"}\n",
      "script");
  ASSERT_FALSE(script.error);
  RunFrames(*game.engine, sink, script.events, 0.5);
  EXPECT_TRUE(game.media.input->GetPointer());
  EXPECT_EQ(game.media.input->pointerPosition(), glm::vec2(600, 380));
  EXPECT_FALSE(diagnostics.warnings.empty()) << "a click on nothing is reported";
}

}  // namespace
}  // namespace burglar
