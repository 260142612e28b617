// The inspector in the game window: F1 shows it, a click in the 3D view picks instead of
// reaching the game, a click on the panel stays with the panel, and F5 reloads the scene,
// showing a content error without ending the run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/inspector/window_inspector.h"
#include "app/window_main.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "tests/support/game_run.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_dir.h"

namespace {

using test::Key;
using test::MouseButton;
using test::MouseMotion;

constexpr int kWidth = 540;  // the panel takes the left 45 %
constexpr int kHeight = 960;
constexpr float kFrame = 1.0f / 60.0f;

class WindowInspectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetGameStatics();
    std::filesystem::copy(BURGLAR_CONTENT_DIR, dir_ / "content",
                          std::filesystem::copy_options::recursive);
    burglar::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.save = dir_ / "settings.db";
    options.logFolder = dir_ / "state";
    options.contentDir = dir_ / "content";
    options.scene = 1;
    options.trace = dir_ / "trace.jsonl";
    options.allowOffscreenDriver = true;
    std::string error;
    std::ostringstream err;
    bool noWindow = false;
    game_ = burglar::WindowGame::Open(options, err, error, &noWindow);
    if (!game_ && noWindow) GTEST_SKIP() << error;
    ASSERT_TRUE(game_) << error;
    for (int i = 0; i < 3; ++i) Frame({});
  }
  void TearDown() override {
    game_.reset();
    test::ResetGameStatics();
  }

  // Pushes the events, runs one frame; the pointer events the game got in it.
  std::vector<engine::RawPointerEvent> Frame(const std::vector<SDL_Event>& events) {
    for (SDL_Event e : events) SDL_PushEvent(&e);
    game_->PollEvents();
    game_->Step(kFrame);
    return game_->engine().Get<engine::Input>()->frameEvents();
  }
  // A press and release at window pixel (x, y), the pointer moved there a frame before.
  std::vector<engine::RawPointerEvent> Click(int x, int y) {
    Frame({MouseMotion(x, y)});
    std::vector<engine::RawPointerEvent> got = Frame({MouseButton(SDL_MOUSEBUTTONDOWN, x, y)});
    const std::vector<engine::RawPointerEvent> up = Frame({MouseButton(SDL_MOUSEBUTTONUP, x, y)});
    got.insert(got.end(), up.begin(), up.end());
    return got;
  }
  void Press(SDL_Scancode key) { Frame({Key(SDL_KEYDOWN, key), Key(SDL_KEYUP, key)}); }
  burglar::WindowInspector& inspector() { return game_->inspector(); }

  test::TempDir dir_;
  std::unique_ptr<burglar::WindowGame> game_;
};

TEST_F(WindowInspectorTest, F1ShowsItAndClicksPickOrStayOnThePanelUntilF1HidesIt) {
  ASSERT_FALSE(inspector().shown());
  EXPECT_EQ(Click(kWidth / 2, kHeight / 4).size(), 2u) << "hidden, the game gets the click";

  Press(SDL_SCANCODE_F1);
  ASSERT_TRUE(inspector().shown());
  ASSERT_NE(inspector().inspector(), nullptr);
  ASSERT_NE(inspector().inspector()->selected(), nullptr);
  EXPECT_EQ(inspector().inspector()->selected()->name(), "Burglar") << "opened on the burglar";
  // The 3D view right of the panel: a click picks and the game sees nothing of it.
  EXPECT_TRUE(Click(kWidth - 8, kHeight * 3 / 4).empty());
  EXPECT_NE(inspector().inspector()->selected(), nullptr) << "the ground at least is there";
  // The panel (top left): its clicks are the panel's.
  inspector().inspector()->Select(nullptr);
  EXPECT_TRUE(Click(40, 60).empty());
  EXPECT_EQ(inspector().inspector()->selected(), nullptr) << "a click on the panel picks nothing";

  Press(SDL_SCANCODE_F1);
  EXPECT_FALSE(inspector().shown());
  EXPECT_EQ(Click(40, 60).size(), 2u) << "hidden again, the game gets the click";
}

TEST_F(WindowInspectorTest, F5ReloadsTheSceneAndShowsAContentErrorWithoutEndingTheRun) {
  const std::filesystem::path level = dir_ / "content" / "scenes" / "level1.json";
  const std::string original = test::ReadFile(level);
  std::ofstream(level, std::ios::trunc) << "{\"objects\": [}";
  Press(SDL_SCANCODE_F5);
  EXPECT_TRUE(inspector().shown()) << "the error opens the overlay";
  ASSERT_NE(inspector().inspector(), nullptr);
  EXPECT_NE(inspector().inspector()->contentError().find("level1.json"), std::string::npos)
      << inspector().inspector()->contentError();
  for (int i = 0; i < 5; ++i) Frame({});
  EXPECT_EQ(game_->engine().activeSceneIndex(), 1);
  EXPECT_NE(game_->engine().FindObject("Resident1"), nullptr) << "the level goes on";

  std::ofstream(level, std::ios::trunc) << original;
  Press(SDL_SCANCODE_F5);
  EXPECT_EQ(inspector().inspector()->contentError(), "");
  EXPECT_NE(game_->engine().FindObject("Resident1"), nullptr);
}

// The panel's trace pane shows the session's trace, the lines `play --trace` writes (the scene
// load and the saves too, not only log lines), up to the last one written.
TEST_F(WindowInspectorTest, TheTracePaneShowsTheSessionsLastTraceLines) {
  Press(SDL_SCANCODE_F1);
  for (int i = 0; i < 30; ++i) Frame({});
  const std::vector<std::string_view> views = inspector().traceShown();
  const std::vector<std::string> shown(views.begin(), views.end());
  game_.reset();  // the trace file complete
  std::vector<std::string> written;
  std::istringstream file(test::ReadFile(dir_ / "trace.jsonl"));
  for (std::string line; std::getline(file, line);) written.push_back(line);
  ASSERT_FALSE(shown.empty());
  ASSERT_GE(written.size(), shown.size());
  EXPECT_EQ(shown, std::vector<std::string>(
                       written.end() - static_cast<std::ptrdiff_t>(shown.size()), written.end()));
  const auto has = [&](const char* kind) {
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
      return line.find(std::string(",\"kind\":\"") + kind + "\"") != std::string::npos;
    });
  };
  EXPECT_TRUE(has("scene"));
  EXPECT_TRUE(has("save"));
}

}  // namespace
