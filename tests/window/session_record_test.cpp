// A window session becomes a test: played through synthetic SDL events, recorded and traced, it
// gives the same trace again when its recording runs headless, and when it replays in the window
// under the replay keys. The window is a real X11 one on Xvfb when no display is set.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/record/play_session.h"
#include "app/record/step_pacer.h"
#include "app/simulate.h"
#include "app/window_main.h"
#include "engine/core/engine.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb_display.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScale = 10;  // the window is a tenth of the reference screen: quick to draw
constexpr int kWidth = 1080 / kScale;
constexpr int kHeight = 1920 / kScale;
constexpr double kSessionSeconds = 6.0;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A scripted pointer event as the mouse a player would move: window pixels, y down.
SDL_Event MouseFor(const burglar::InputEvent& e) {
  SDL_Event sdl{};
  const int x = static_cast<int>(e.position.x / kScale);
  const int y = static_cast<int>((1920.0f - e.position.y) / kScale);
  if (e.op == burglar::InputEvent::Op::Move) {
    sdl.type = SDL_MOUSEMOTION;
    sdl.motion.x = x;
    sdl.motion.y = y;
    return sdl;
  }
  sdl.type = e.op == burglar::InputEvent::Op::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  sdl.button.button = SDL_BUTTON_LEFT;
  sdl.button.state = e.op == burglar::InputEvent::Op::Down ? SDL_PRESSED : SDL_RELEASED;
  sdl.button.x = x;
  sdl.button.y = y;
  return sdl;
}

SDL_Event KeyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return e;
}

class SessionRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetGameStatics(); }
  void TearDown() override { test::ResetGameStatics(); }

  burglar::WindowOptions Options() const {
    burglar::WindowOptions o;
    o.width = kWidth;
    o.height = kHeight;
    o.contentDir = BURGLAR_CONTENT_DIR;
    o.allowOffscreenDriver = true;
    return o;
  }

  // Null with the test skipped when there is no OpenGL at all.
  std::unique_ptr<burglar::WindowGame> Open(const burglar::WindowOptions& o) {
    std::string error;
    std::ostringstream err;
    bool noWindow = false;
    auto game = burglar::WindowGame::Open(o, err, error, &noWindow);
    if (!game && noWindow) skipped_ = error;
    EXPECT_TRUE(game || noWindow) << error;
    if (game && !xvfb_.display().empty()) {
      EXPECT_NE(game->Describe().find("x11"), std::string::npos) << game->Describe();
    }
    return game;
  }

  // Level 1 played for kSessionSeconds with the mouse along the winning walk of the scenario
  // tests, from a save whose haptics are off, recorded and traced.
  bool PlayRecordedSession() {
    {
      engine::SqliteSettings save(dir_ / "settings.db");
      save.SetInt("vibro", 1);  // 1: off
      save.SetString("note", "kept \"as is\"");
    }
    burglar::WindowOptions o = Options();
    o.scene = 1;
    o.seed = 99;
    o.save = dir_ / "settings.db";
    o.record = dir_ / "session.jsonl";
    o.trace = dir_ / "window-trace.jsonl";
    auto game = Open(o);
    if (!game) return false;
    const burglar::InputScript walk = burglar::LoadInputScript(
        fs::path(BURGLAR_SOURCE_DIR) / "tests" / "scenario" / "data" / "level1_win.jsonl");
    EXPECT_FALSE(walk.error);
    size_t next = 0;
    // Shown frames now shorter, now longer than a step: some show no new step, some two.
    const double shown[] = {0.004, 0.021, 0.03, 0.012};
    for (int i = 0; game->engine().time().timeExact < kSessionSeconds - 1e-9; ++i) {
      const double frameTime = game->engine().time().timeExact + burglar::kFrameStep;
      while (next < walk.events.size() && walk.events[next].t <= frameTime + 1e-9) {
        SDL_Event e = MouseFor(walk.events[next++]);
        SDL_PushEvent(&e);
      }
      EXPECT_TRUE(game->PollEvents());
      game->Advance(shown[i % 4]);
    }
    sessionEnd_ = game->engine().time().timeExact;
    std::string error;
    EXPECT_TRUE(game->Finish(error)) << error;
    return true;
  }

  test::XvfbDisplay xvfb_;  // a real X11 window where no display is set
  test::TempDir dir_;
  std::string skipped_;
  double sessionEnd_ = 0.0;  // [Units: s]
};

TEST_F(SessionRecordTest, RecordedWindowSessionSimulatesToTheSameTrace) {
  if (!PlayRecordedSession()) GTEST_SKIP() << skipped_;
  const std::string windowTrace = ReadFile(dir_ / "window-trace.jsonl");
  // The session did something worth comparing: the loot was taken, and without a vibration.
  EXPECT_NE(windowTrace.find("\"text\":\"Model\""), std::string::npos) << windowTrace;
  EXPECT_EQ(windowTrace.find("\"kind\":\"haptic\""), std::string::npos) << windowTrace;

  const std::vector<std::string> recording = Lines(ReadFile(dir_ / "session.jsonl"));
  ASSERT_GE(recording.size(), 3u);
  EXPECT_EQ(recording.front(),
            R"({"session":{"scene":1,"seed":99,"save":{"note":"kept \"as is\"","vibro":1}}})");
  EXPECT_NE(recording.back().find(R"("op":"end")"), std::string::npos) << recording.back();

  test::ResetGameStatics();
  burglar::SimulateOptions sim;
  sim.input = dir_ / "session.jsonl";
  sim.trace = dir_ / "simulated-trace.jsonl";
  sim.contentDir = BURGLAR_CONTENT_DIR;
  sim.quiet = true;
  std::ostringstream err;
  ASSERT_EQ(burglar::RunSimulate(sim, err), 0) << err.str();
  EXPECT_EQ(ReadFile(dir_ / "simulated-trace.jsonl"), windowTrace);
  // The player's save kept its values; the run played on a copy of them.
  engine::SqliteSettings save(dir_ / "settings.db");
  EXPECT_EQ(save.GetInt("vibro", 7), 1);
}

// The bot in the window: its pointer events are recorded like a player's, and the random draws
// follow the recorded seed.
TEST_F(SessionRecordTest, BotSessionInTheWindowSimulatesToTheSameTrace) {
  burglar::WindowOptions o = Options();
  o.scene = 2;
  o.seed = 12;
  o.autoplay = true;
  o.save = dir_ / "settings.db";
  o.record = dir_ / "bot.jsonl";
  o.trace = dir_ / "bot-window.jsonl";
  {
    auto game = Open(o);
    if (!game) GTEST_SKIP() << skipped_;
    while (game->engine().time().timeExact < 5.0) {
      EXPECT_TRUE(game->PollEvents());
      game->Advance(1.0 / 45.0);
    }
  }
  EXPECT_GT(Lines(ReadFile(dir_ / "bot.jsonl")).size(), 20u);
  test::ResetGameStatics();
  burglar::SimulateOptions sim;
  sim.input = dir_ / "bot.jsonl";
  sim.trace = dir_ / "bot-simulated.jsonl";
  sim.contentDir = BURGLAR_CONTENT_DIR;
  sim.quiet = true;
  std::ostringstream err;
  ASSERT_EQ(burglar::RunSimulate(sim, err), 0) << err.str();
  EXPECT_EQ(ReadFile(dir_ / "bot-simulated.jsonl"), ReadFile(dir_ / "bot-window.jsonl"));
}

TEST_F(SessionRecordTest, ReplayKeysPauseStepAndChangeSpeedAndTheReplayEndsOnTheSameTrace) {
  if (!PlayRecordedSession()) GTEST_SKIP() << skipped_;
  test::ResetGameStatics();
  burglar::WindowOptions o = Options();
  o.replay = dir_ / "session.jsonl";
  o.trace = dir_ / "replay-trace.jsonl";
  auto game = Open(o);
  ASSERT_TRUE(game);
  engine::Engine& engine = game->engine();
  auto press = [&](SDL_Keycode key) {
    SDL_Event e = KeyDown(key);
    SDL_PushEvent(&e);
    EXPECT_TRUE(game->PollEvents());
  };
  auto status = [&] { return game->session().Status(engine); };
  const double frame = burglar::kFrameStep;

  EXPECT_EQ(game->Advance(frame), 1);
  EXPECT_NE(status().find("event 0/"), std::string::npos) << status();
  press(SDLK_SPACE);
  EXPECT_EQ(game->Advance(1.0), 0) << "paused";
  EXPECT_NE(status().find("paused"), std::string::npos) << status();
  press(SDLK_PERIOD);
  EXPECT_EQ(game->Advance(1.0), 1) << "one step while paused";
  EXPECT_EQ(game->Advance(1.0), 0);
  press(SDLK_SPACE);
  press(SDLK_LEFTBRACKET);
  EXPECT_NE(status().find("x1/2"), std::string::npos) << status();
  EXPECT_EQ(game->Advance(4 * frame), 2) << "half speed";
  press(SDLK_RIGHTBRACKET);
  press(SDLK_RIGHTBRACKET);
  EXPECT_NE(status().find("x2"), std::string::npos) << status();
  EXPECT_EQ(game->Advance(2 * frame), 4) << "double speed";
  // The player's mouse does not steer a replay.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = kWidth / 2;
  click.button.y = kHeight * 5 / 6;
  SDL_PushEvent(&click);
  EXPECT_TRUE(game->PollEvents());

  // On to the recording's end, where the replay waits.
  int steps = 0;
  while (game->Advance(0.1) > 0) steps += 1;
  EXPECT_DOUBLE_EQ(engine.time().timeExact, sessionEnd_);
  EXPECT_NE(status().find("paused"), std::string::npos) << status();
  EXPECT_EQ(game->Advance(1.0), 0);
  std::string error;
  ASSERT_TRUE(game->Finish(error)) << error;
  game.reset();
  EXPECT_EQ(ReadFile(dir_ / "replay-trace.jsonl"), ReadFile(dir_ / "window-trace.jsonl"));
}

}  // namespace
