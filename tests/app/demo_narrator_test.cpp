// The headless demo tells a run's events from its trace lines and sums the run up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo.h"

namespace {

// Builds a scene line of the trace. The index also goes into the name, so Scene(0.5, 1) starts a
// scene called level1.
std::string Scene(double t, int index) {
  return R"({"t":)" + std::to_string(t) + R"(,"kind":"scene","index":)" + std::to_string(index) +
         R"(,"name":"level)" + std::to_string(index) + R"("})";
}
std::string Sound(double t, const std::string& clip) {
  return R"({"t":)" + std::to_string(t) + R"(,"kind":"sound","clip":")" + clip + R"("})";
}
std::string Won(double t) {
  return R"({"t":)" + std::to_string(t) + R"(,"kind":"log","text":"won"})";
}

// One narrator reads all the lines in order, so a case's text depends on those before it. Level 2
// loaded again at 22 s, after a catch and no win, is a restart; loaded at 45 s, after the win at
// 40 s, it is a new start. The second Television line is silent because that lot is already sold.
TEST(DemoNarrator, TellsStartsRestartsCatchesWinsAndSales) {
  struct Case {
    std::string line;
    std::string told;  // "" when the line tells nothing
  };
  const std::vector<Case> cases = {
      {R"({"t":0.0,"kind":"scene","index":0,"name":"launch"})", ""},
      {Scene(0.5, 1), "    0.50s  level 1 started (level1)"},
      {Sound(2.0, "chime_bell_positive_ring_02"), "    2.00s  item stolen"},
      {Won(8.0), "    8.00s  level won: the car drives off"},
      {Scene(10.0, 2), "   10.00s  level 2 started (level2)"},
      {Sound(20.0, "GRUNT_Male_B_Hurt_Medium_01_mono"), "   20.00s  caught by a resident"},
      {Scene(22.0, 2), "   22.00s  level 2 restarted (level2)"},
      {Won(40.0), "   40.00s  level won: the car drives off"},
      {Sound(42.0, "collect_item_07"), ""},
      {R"({"t":43.0,"kind":"save","key":"Television","value":0})",
       "   43.00s  lot sold at the auction: Television"},
      {R"({"t":44.0,"kind":"save","key":"Television","value":0})", ""},
      // A level won and then started again is a new level, not a restart.
      {Scene(45.0, 2), "   45.00s  level 2 started (level2)"},
      {"not json", ""},
  };
  burglar::DemoNarrator narrator;
  for (const Case& c : cases) EXPECT_EQ(narrator.Describe(c.line), c.told) << c.line;
  EXPECT_EQ(narrator.levelsWon(), 2);
  // The four tries are the level scenes at 0.5, 10, 22 and 45 s; the launch scene, index 0, is not
  // one. The last timed line gives the 45 s.
  EXPECT_EQ(narrator.Summary(),
            "Summary: 2 of 6 levels won in 4 tries, 1 item stolen, caught 1 time, 1 lot sold, 45 s "
            "of game time");
}

}  // namespace
