// The autoplay bot plays a level from its start with seed 1, through pointer events only, and
// wins it within five minutes of game time. One case per level, so they run in parallel.
#include <string>

#include <gtest/gtest.h>

#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "tests/support/game_run.h"

namespace {

constexpr double kLimit = 300.0;  // [Units: s] of game time

bool WinScreenShows() {
  const game::core::GameLogic* level = game::core::Global::GameLogic.get();
  return level && level->interface_won && level->interface_won->activeInHierarchy();
}

class BotPlays : public testing::TestWithParam<int> {};

TEST_P(BotPlays, AndWinsTheLevelWithSeedOne) {
  test::GameRun run(nullptr, 1);
  run.Start(GetParam());
  EXPECT_TRUE(run.PlayUntil(WinScreenShows, kLimit, run.Bot()))
      << "level " << GetParam() << " not won in " << kLimit << " s of game time";
  EXPECT_EQ(run.scene(), GetParam());
}

std::string LevelName(const testing::TestParamInfo<int>& info) {
  return "Level" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Won, BotPlays, testing::Values(1, 2, 3, 4, 5, 6), LevelName);

}  // namespace
