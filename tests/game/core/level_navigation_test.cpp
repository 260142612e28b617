/*
 * Tests the moves between level scenes: going to the next level, and restarting from the
 * controller or from the restart button. Each test loads a scene, adds a controller with
 * StartLevel, asks for the move and runs a frame before it checks the active scene. Restarting
 * must leave the level counters alone, and the button also logs and reports the loot progress
 * before the scene goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/buttons_action.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/services/my_analytics.h"
#include "tests/support/level_world.h"

namespace {

using game::core::ButtonsAction;
using game::core::GameLogic;

// Launch scene and six level scenes, all empty: each test builds the controller itself.
std::vector<std::string> BuildList() {
  // The same empty file serves as all seven scenes, so they can be told apart only by their index.
  const std::string empty = std::string(BURGLAR_TEST_DATA_DIR) + "/levelflow/empty_level.json";
  return std::vector<std::string>(7, empty);
}

// The controller gets no label, buttons or sound players here, so its start has to cope with empty
// references. The frame runs that start, which updates the stored counters.
GameLogic& StartLevel(test::LevelWorld& w) {
  GameLogic& logic = w.AddInactive<GameLogic>("GameLogic");
  test::LevelWorld::Activate(logic);
  w.Frames(1);
  return logic;
}

// Must return void for ASSERT_TRUE to compile. A failed load ends this helper, not the test that
// called it.
void LoadAndWait(test::LevelWorld& w, int scene) {
  ASSERT_TRUE(w.world->LoadSceneNow(scene).ok);
}

TEST(LevelNavigation, NextLevelFollowsSixWithOne) {
  const std::pair<int, int> cases[] = {{1, 2}, {3, 4}, {5, 6}, {6, 1}};
  for (auto [from, to] : cases) {
    test::LevelWorld w;
    w.Start(BuildList());
    LoadAndWait(w, from);
    StartLevel(w).GoNextLevel();
    w.Frames(1);
    EXPECT_EQ(w.world->activeSceneIndex(), to) << "from " << from;
  }
}

TEST(LevelNavigation, EitherRestartReloadsTheSceneAndChangesNoCounter) {
  for (bool restartButton : {false, true}) {
    test::LevelWorld w;
    // Level 6 in the store followed by scene 3 counts one loop, so the shown level is 3 + 6 * 1 =
    // 9.
    w.settings.SetInt("level", 6);  // scene 3 after scene 6: a new loop
    w.Start(BuildList());
    LoadAndWait(w, 3);
    GameLogic& logic = StartLevel(w);
    ASSERT_EQ(w.settings.GetInt("multiplyLevel"), 1);
    ASSERT_EQ(w.settings.GetInt("LevelFake"), 9);
    if (restartButton) {
      w.Object("Restart").AddComponent<ButtonsAction>()->ReloadLevel();
    } else {
      logic.RestartLevel();
    }
    w.Frames(1);
    EXPECT_EQ(w.world->activeSceneIndex(), 3);
    // The scene index is 3 before and after, so the missing controller is what proves that a
    // reload took place.
    EXPECT_EQ(w.world->FindObject("GameLogic"), nullptr);  // the old scene is gone
    // The store now holds level 3, the same as the scene, so this second start must not count
    // another loop.
    StartLevel(w);
    EXPECT_EQ(w.settings.GetInt("level"), 3);
    EXPECT_EQ(w.settings.GetInt("multiplyLevel"), 1);
    EXPECT_EQ(w.settings.GetInt("LevelFake"), 9);
  }
}

TEST(RestartButton, ReportsTheShareOfLootTakenBeforeReloading) {
  struct Case {
    int32_t total, left;
    std::vector<std::string> lines;
    int32_t precent;
  };
  const Case cases[] = {
      {3, 1, {"Y0.6666667", "Z66.66667", "LEVEL PROGRESS66"}, 66},
      {4, 1, {"Y0.75", "Z75", "LEVEL PROGRESS75"}, 75},
      {4, 4, {"Y0", "Z0", "LEVEL PROGRESS0"}, 0},
      {5, 0, {"Y1", "Z100", "LEVEL PROGRESS100"}, 100},
      {0, 0, {"YNaN", "ZNaN", "LEVEL PROGRESS0"}, 0},  // a level without loot
  };
  for (const Case& c : cases) {
    test::LevelWorld w;
    w.Start(BuildList());
    LoadAndWait(w, 2);
    w.Object("Analytics").AddComponent<Quillmoor::Scripts::MyAnalytics::MyAnalytics>();
    GameLogic& logic = StartLevel(w);
    // The two names differ only by the underscore: _HidenObject is the total and HidenObject what
    // is left. They are set after the first frame, just before the button reads them.
    logic._HidenObject = c.total;
    logic.HidenObject = c.left;
    auto& button = *w.Object("Restart").AddComponent<ButtonsAction>();
    // Drops the lines logged during the start, so that index 0 is the button's first line.
    w.log.Clear();
    button.ReloadLevel();

    EXPECT_EQ(button.precent, c.precent) << c.total << "/" << c.left;
    ASSERT_GE(w.log.lines().size(), 4u);
    const std::vector<std::string> first(w.log.lines().begin(), w.log.lines().begin() + 3);
    EXPECT_EQ(first, c.lines);
    // The report comes fourth, after the share, the percentage and the progress line.
    const std::string& report = w.log.lines()[3];
    EXPECT_NE(report.find("Analytics - LevelFailed"), std::string::npos) << report;
    // The closing space keeps a score of 3 from matching a longer number such as 30.
    EXPECT_NE(report.find(" score: " + std::to_string(c.total) + " "), std::string::npos);
    EXPECT_NE(report.find(" progress: " + std::to_string(c.precent)), std::string::npos);
    w.Frames(1);
    EXPECT_EQ(w.world->activeSceneIndex(), 2);
  }
}

}  // namespace
