// A level scene started directly (not through the launch scene) reports to the analytics
// services as the same level does when the game launches: the facade's static operations reach
// the run's services whether or not a MyAnalytics behaviour was ever created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace {

using burglar::InputEvent;
using test::GameRun;

// The trace lines of the publisher layer from `from` on, without their time and frame: the
// analytics calls, its debug lines and its stored counters.
std::vector<std::string> ServiceLines(const GameRun& run, size_t from = 0) {
  std::vector<std::string> out;
  const auto& lines = run.trace();
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const bool ours = l.find(R"("kind":"analytics")") != std::string::npos ||
                      l.find(R"("text":"Analytics - )") != std::string::npos ||
                      l.find(R"("key":"Analytics_)") != std::string::npos;
    if (ours) out.push_back(l.substr(l.find(R"("kind")")));
  }
  return out;
}

// One drag in the joystick area, as a finger would make it.
std::vector<InputEvent> OneDrag() {
  return {GameRun::Pointer(0.1, InputEvent::Op::Down, {540, 480}),
          GameRun::Pointer(0.15, InputEvent::Op::Move, {540, 600}),
          GameRun::Pointer(0.3, InputEvent::Op::Up, {540, 600})};
}

TEST(DirectStart, TheFirstDragOfALevelStartedDirectlyReportsTheStart) {
  GameRun run;
  run.Start(2);
  run.Play(1.0, OneDrag());
  // No MyAnalytics behaviour loaded the stored counters: they count from their initial values
  // (unique levels played 1) and the first start overwrites the stored ones.
  const std::vector<std::string> expected = {
      R"("kind":"save","key":"Analytics_TotalLevelStartCounter","value":1})",
      R"("kind":"save","key":"Analytics_PreviousLevel","value":2})",
      R"("kind":"save","key":"Analytics_TotalUniqueLevelsPlayed","value":2})",
      R"("kind":"log","text":"Analytics - LevelStart: currentLevel: 2 levelName: 2 )"
      R"(totalLevelsPlayed: 1 levelLoop: 0 levelDiff: easy levelRandom: False"})",
      R"("kind":"analytics","service":"engine","event":"Level Start","params":{"Id":2}})",
      R"("kind":"analytics","service":"social","event":"game_start","params":{}})",
      R"("kind":"analytics","service":"metrics","event":"level_start","params":{"level":2,)"
      R"("level_name":2,"level_count":1,"level_diff":"easy","level_loop":0,"level_random":false}})",
      R"("kind":"analytics","service":"metrics","send":true})",
  };
  EXPECT_EQ(ServiceLines(run), expected);
  EXPECT_EQ(run.save().GetInt("Analytics_TotalLevelStartCounter", -9), 1);
  EXPECT_EQ(run.save().GetInt("Analytics_PreviousLevel", -9), 2);
  EXPECT_EQ(run.save().GetInt("Analytics_TotalUniqueLevelsPlayed", -9), 2);

  // A second drag of the same level is no new start.
  const size_t before = run.trace().size();
  run.Play(1.0, OneDrag());
  EXPECT_TRUE(ServiceLines(run, before).empty());
}

TEST(DirectStart, ARestartBeforeAnyStartReportsEmptyLevelFields) {
  GameRun run;
  run.Start(2);
  run.Play(0.5, {GameRun::Click(0.1, "RestartButton")});
  // Level numbers 0, no difficulty value, no time yet; the score is the level's loot total.
  const std::vector<std::string> expected = {
      R"("kind":"log","text":"Analytics - LevelFailed: currentLevel: 0 levelName: 0 )"
      R"(totalLevelsPlayed: 0 levelDiff:  levelLoop: 0 levelRandom: False score: 4 time: 0 )"
      R"(progress: 0"})",
      R"("kind":"analytics","service":"engine","event":"Level Failed","params":{"Id":0}})",
      R"("kind":"analytics","service":"social","event":"game_end","params":{}})",
      R"("kind":"analytics","service":"attribution","event":"af_fakeImpression",)"
      R"("params":{"imp":"1"}})",
      R"("kind":"analytics","service":"metrics","event":"level_finish","params":{"level":0,)"
      R"("level_name":0,"level_count":0,"level_diff":null,"level_loop":0,"level_random":false,)"
      R"("result":"lose","time":0.0,"progress":0}})",
      R"("kind":"analytics","service":"metrics","send":true})",
  };
  EXPECT_EQ(ServiceLines(run), expected);
  EXPECT_EQ(run.Lines(R"("kind":"scene","index":2)").size(), 2u) << "the level is reloaded";
}

}  // namespace
