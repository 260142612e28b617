// The car's door volume counts the burglar in on entering and out on leaving. When he hides at
// its edge and comes out of hiding outside it, no leaving is seen, so the door still counts him
// while he walks the house. The bot must still get the loot to the car and win.
#include <gtest/gtest.h>

#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/theft/check_won.h"
#include "tests/support/game_run.h"

namespace {

bool WinScreenShows() {
  const game::core::GameLogic* level = game::core::Global::GameLogic.get();
  return level && level->interface_won && level->interface_won->activeInHierarchy();
}

TEST(BotAtTheCar, WinsWhenTheDoorStillCountsHimFromEarlier) {
  test::GameRun run(nullptr, 1);
  run.Start(1);
  const engine::Ref<game::theft::CheckWon> door = run.engine().FindFirst<game::theft::CheckWon>();
  ASSERT_TRUE(door);
  // Out of the car's volume and on his way to the loot.
  ASSERT_TRUE(run.PlayUntil([door] { return door->count == 0; }, 10.0, run.Bot()));
  run.Play(1.0, {}, run.Bot());
  door->count = 1;
  // Level 1 takes about 8 s; walking in and out once more costs a few seconds.
  EXPECT_TRUE(run.PlayUntil(WinScreenShows, 40.0, run.Bot()));
}

}  // namespace
