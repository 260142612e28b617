/*
 * Checks what the static MyAnalytics calls write to the log, to the stored counters and to four
 * services named metrics, engine, social and attribution. A test first stores any old counters,
 * then calls Launch, then reports level events and reads back the recorded calls. The start
 * counter drives the loop and random values, and a timer supplies the level time that the end
 * reports carry. Level start, win and failure share the remembered level, so the order of these
 * calls decides what an end report contains.
 */
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/services/services_world.h"

namespace {

using engine::AnalyticsCall;
using engine::AnalyticsParams;
using engine::AnalyticsValue;
using Quillmoor::Scripts::MyAnalytics::LevelLengthTimer;
using Quillmoor::Scripts::MyAnalytics::MyAnalytics;

// Holds the world and the lookups shared by the plain and the parameterized tests. Launch is not
// part of SetUp, because some tests have to fill the settings first.
class Analytics : public testing::Test {
 protected:
  // Stored counters are set before the facade behaviour loads them.
  void Launch() {
    w.Start();
    w.Add<MyAnalytics>("Analytics");
    w.Add<LevelLengthTimer>("Timer");
  }
  // Searches from the newest event back, so a test that reports several level ends sees the latest
  // one. When nothing matches, the test is marked as failed and an empty list is returned.
  AnalyticsParams LastMetrics(const std::string& event) const {
    auto events = w.analytics.Events("metrics");
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->event == event) return it->params;
    ADD_FAILURE() << "no metrics event " << event;
    return {};
  }
  // An empty result means that the key is absent. That differs from a key that is present with a
  // null value, which the reports use for a missing level difficulty.
  static std::optional<AnalyticsValue> Param(const AnalyticsParams& params,
                                             const std::string& key) {
    for (const auto& [k, v] : params)
      if (k == key) return v;
    return std::nullopt;
  }
  // Keeps the order of the calls but drops their parameters, for tests that care about which
  // events a service got.
  std::vector<std::string> EventNames(const std::string& service) const {
    std::vector<std::string> out;
    for (const AnalyticsCall& c : w.analytics.Events(service)) out.push_back(c.event);
    return out;
  }

  test::ServicesWorld w;
};

// With nothing stored, the first start must bring all three counters to 1. The fallback of -9
// cannot be mistaken for a real count, so these checks also prove that the keys were written.
// Attribution stays empty because it hears of level ends, not starts.
TEST_F(Analytics, FirstStartOnAFreshDevice) {
  Launch();
  MyAnalytics::SetUniqueLevelsCount(6);
  MyAnalytics::LevelStart(1, 1, "easy");

  EXPECT_EQ(w.settings.GetInt("Analytics_TotalLevelStartCounter", -9), 1);
  EXPECT_EQ(w.settings.GetInt("Analytics_PreviousLevel", -9), 1);
  EXPECT_EQ(w.settings.GetInt("Analytics_TotalUniqueLevelsPlayed", -9), 1);
  const AnalyticsParams expected = {{"level", 1},       {"level_name", 1},
                                    {"level_count", 1}, {"level_diff", std::string("easy")},
                                    {"level_loop", 0},  {"level_random", false}};
  EXPECT_EQ(LastMetrics("level_start"), expected);
  ASSERT_EQ(w.analytics.Events("engine").size(), 1u);
  EXPECT_EQ(w.analytics.Events("engine")[0].event, "Level Start");
  EXPECT_EQ(w.analytics.Events("engine")[0].params, (AnalyticsParams{{"Id", 1}}));
  EXPECT_EQ(EventNames("social"), (std::vector<std::string>{"game_start"}));
  EXPECT_TRUE(w.analytics.Events("attribution").empty());
  EXPECT_EQ(w.LogLinesStartingWith("Analytics"),
            (std::vector<std::string>{"Analytics - LevelStart: currentLevel: 1 levelName: 1 "
                                      "totalLevelsPlayed: 1 levelLoop: 0 levelDiff: easy "
                                      "levelRandom: False"}));
}

// The unique counter grows when the level differs from the stored previous one. Level 7 again
// gives 4 + 1 = 5 starts but leaves 3 unique levels; level 8 then raises the unique count to 4.
TEST_F(Analytics, RestartOfTheSameLevelCountsTheStartOnly) {
  w.settings.SetInt("Analytics_TotalLevelStartCounter", 4);
  w.settings.SetInt("Analytics_PreviousLevel", 7);
  w.settings.SetInt("Analytics_TotalUniqueLevelsPlayed", 3);
  Launch();
  MyAnalytics::LevelStart(7, 1, "easy");
  EXPECT_EQ(std::get<int32_t>(*Param(LastMetrics("level_start"), "level_count")), 5);
  EXPECT_EQ(w.settings.GetInt("Analytics_TotalLevelStartCounter"), 5);
  EXPECT_EQ(w.settings.GetInt("Analytics_PreviousLevel"), 7);
  EXPECT_EQ(w.settings.GetInt("Analytics_TotalUniqueLevelsPlayed"), 3);
  MyAnalytics::LevelStart(8, 2, "easy");
  EXPECT_EQ(w.settings.GetInt("Analytics_PreviousLevel"), 8);
  EXPECT_EQ(w.settings.GetInt("Analytics_TotalUniqueLevelsPlayed"), 4);
}

// One row of the loop arithmetic: the number of unique levels, the randomizer switch, which start
// this is over the life of the device, and the two values expected in the reports.
struct LoopCase {
  const char* label;
  std::optional<int32_t> uniqueCount;  // none: never set
  bool randomizer;
  int32_t nthStart;
  int32_t loop;
  bool random;
};

class LoopArithmetic : public Analytics, public testing::WithParamInterface<LoopCase> {};

TEST_P(LoopArithmetic, ReportsLoopAndRandomOfTheNthStart) {
  const LoopCase& c = GetParam();
  // Stores one less than wanted, because LevelStart adds one before it reports.
  w.settings.SetInt("Analytics_TotalLevelStartCounter", c.nthStart - 1);
  Launch();
  if (c.uniqueCount) MyAnalytics::SetUniqueLevelsCount(*c.uniqueCount);
  MyAnalytics::SetLevelsRandomizer(c.randomizer);
  MyAnalytics::LevelStart(c.nthStart, 1, "easy");
  const AnalyticsParams start = LastMetrics("level_start");
  EXPECT_EQ(std::get<int32_t>(*Param(start, "level_loop")), c.loop);
  EXPECT_EQ(std::get<bool>(*Param(start, "level_random")), c.random);
  // The failure must not count as another start, or the values would shift: from start 5 of 6 to
  // start 6, for example, which is loop 1 instead of 0.
  MyAnalytics::LevelFailed(10, 3);  // level-end reports compute the same values
  const AnalyticsParams finish = LastMetrics("level_finish");
  EXPECT_EQ(std::get<int32_t>(*Param(finish, "level_loop")), c.loop);
  EXPECT_EQ(std::get<bool>(*Param(finish, "level_random")), c.random);
}

// The loop is the start number divided by the unique count, rounded down: 5 / 6 = 0, 6 / 6 = 1, 11
// / 6 = 1, 12 / 6 = 2. Random needs the randomizer and a start number above the count, so start 6
// is still in order and start 7 is random. A zero count must give loop 0, not a division by zero.
// A count that was never set gives 0 even at start 5000, where a leftover count of 6 would give
// 833.
INSTANTIATE_TEST_SUITE_P(
    Analytics, LoopArithmetic,
    testing::Values(LoopCase{"FifthStartLoop0", 6, false, 5, 0, false},
                    LoopCase{"SixthStartLoop1", 6, false, 6, 1, false},
                    LoopCase{"EleventhStartLoop1", 6, false, 11, 1, false},
                    LoopCase{"TwelfthStartLoop2", 6, false, 12, 2, false},
                    LoopCase{"RandomizerSixthNotRandom", 6, true, 6, 1, false},
                    LoopCase{"RandomizerSeventhRandom", 6, true, 7, 1, true},
                    LoopCase{"CountNeverSet", std::nullopt, true, 5000, 0, false},
                    LoopCase{"CountZero", 0, false, 40, 0, false}),
    [](const testing::TestParamInfo<LoopCase>& param_info) { return param_info.param.label; });

// LevelWin takes no progress and reports 100. LevelFailed hands its progress on without clamping,
// so 250 and -5 must arrive unchanged. The repeated failures also show that an end report does not
// need a new start before it.
TEST_F(Analytics, WinAlwaysReportsFullProgressAndFailurePassesProgressOn) {
  Launch();
  MyAnalytics::LevelStart(3, 3, "easy");
  MyAnalytics::LevelWin(0);
  EXPECT_EQ(std::get<int32_t>(*Param(LastMetrics("level_finish"), "progress")), 100);
  EXPECT_EQ(std::get<std::string>(*Param(LastMetrics("level_finish"), "result")), "win");
  for (int32_t progress : {0, 66, 250, -5}) {
    MyAnalytics::LevelFailed(progress, 9);
    EXPECT_EQ(std::get<int32_t>(*Param(LastMetrics("level_finish"), "progress")), progress);
    EXPECT_EQ(std::get<std::string>(*Param(LastMetrics("level_finish"), "result")), "lose");
  }
}

// The time is expected twice: as a float in the metrics event and as text in the log, where a
// whole number is printed without a decimal point.
struct TimerCase {
  double seconds;
  bool win;
  float time;
  const char* logTime;
};

class LevelTime : public Analytics, public testing::WithParamInterface<TimerCase> {};

// Parts of a second are dropped, not rounded: 2.5 s gives 2, 0.5 s gives 0 and 3.5 s gives 3. Win
// and failure are both covered because each builds its own log line.
TEST_P(LevelTime, CountsWholeSecondsOfGameTime) {
  const TimerCase& c = GetParam();
  Launch();
  w.Run(0.3);
  MyAnalytics::LevelStart(1, 1, "easy");
  w.Run(c.seconds);
  if (c.win) {
    MyAnalytics::LevelWin(0);
  } else {
    MyAnalytics::LevelFailed(50, 4);
  }
  EXPECT_EQ(std::get<float>(*Param(LastMetrics("level_finish"), "time")), c.time);
  const std::string line =
      w.LogLinesStartingWith(c.win ? "Analytics - LevelWin" : "Analytics - LevelFailed").at(0);
  // The spaces on both sides make the number match as a whole, so an expected 2 does not pass on a
  // logged 20 or 2.5.
  EXPECT_NE(line.find(std::string(" time: ") + c.logTime + " "), std::string::npos) << line;

  // Frozen once the level has finished.
  w.Run(3.0);
  // A second end report without a new start must repeat the old time, although 3 more seconds have
  // passed.
  MyAnalytics::LevelFailed(50, 4);
  EXPECT_EQ(std::get<float>(*Param(LastMetrics("level_finish"), "time")), c.time);
}

INSTANTIATE_TEST_SUITE_P(Analytics, LevelTime,
                         testing::Values(TimerCase{2.5, false, 2.0f, "2"},
                                         TimerCase{0.5, false, 0.0f, "0"},
                                         TimerCase{3.5, true, 3.0f, "3"}));

// Without the reset the report would say 6, from 4.5 + 1.5 s. With it, just the 1.5 s since the
// second start count, cut to 1.
TEST_F(Analytics, StartResetsTheTimer) {
  Launch();
  MyAnalytics::LevelStart(1, 1, "easy");
  w.Run(4.5);
  MyAnalytics::LevelStart(1, 1, "easy");
  w.Run(1.5);
  MyAnalytics::LevelFailed(0, 1);
  EXPECT_EQ(std::get<float>(*Param(LastMetrics("level_finish"), "time")), 1.0f);
}

// Pins the exact log text, since the failure and win lines differ in the order of their fields and
// the win line leaves out loop and random. Each level end also sends one game_end to social and
// one event to attribution.
TEST_F(Analytics, LevelEndLogLinesAndTheirServices) {
  Launch();
  MyAnalytics::SetUniqueLevelsCount(6);
  // Level 13 is reported on the very first start, so the loop is 1 / 6 = 0. Had it been computed
  // from the level number, it would be 13 / 6 = 2.
  MyAnalytics::LevelStart(13, 1, "easy");
  MyAnalytics::LevelFailed(66, 3);
  MyAnalytics::LevelWin(0);
  EXPECT_EQ(w.LogLinesStartingWith("Analytics"),
            (std::vector<std::string>{
                "Analytics - LevelStart: currentLevel: 13 levelName: 1 totalLevelsPlayed: 1 "
                "levelLoop: 0 levelDiff: easy levelRandom: False",
                "Analytics - LevelFailed: currentLevel: 13 levelName: 1 totalLevelsPlayed: 1 "
                "levelDiff: easy levelLoop: 0 levelRandom: False score: 3 time: 0 progress: 66",
                "Analytics - LevelWin: currentLevel: 13 levelName: 1 totalLevelsPlayed: 1 "
                "score: 0 time: 0 progress: 100 levelDiff: easy"}));
  EXPECT_EQ(EventNames("engine"),
            (std::vector<std::string>{"Level Start", "Level Failed", "Level Finished"}));
  EXPECT_EQ(EventNames("social"), (std::vector<std::string>{"game_start", "game_end", "game_end"}));
  const auto attribution = w.analytics.Events("attribution");
  ASSERT_EQ(attribution.size(), 2u);
  for (const AnalyticsCall& c : attribution) {
    EXPECT_EQ(c.event, "af_fakeImpression");
    EXPECT_EQ(c.params, (AnalyticsParams{{"imp", std::string("1")}}));
  }
  // A value matches only if its type matches too, so the time has to be written as 0.0f; a plain 0
  // would be an integer and fail.
  const AnalyticsParams expected = {{"level", 13},
                                    {"level_name", 1},
                                    {"level_count", 1},
                                    {"level_diff", std::string("easy")},
                                    {"level_loop", 0},
                                    {"level_random", false},
                                    {"result", std::string("lose")},
                                    {"time", 0.0f},
                                    {"progress", 66}};
  // Index 0 holds the start, index 1 the failure and index 2 the win.
  EXPECT_EQ(w.analytics.Events("metrics").at(1).params, expected);
}

// A level end with no start behind it must still be reported. The numbers fall back to 0. The
// missing difficulty leaves an empty gap in the log line, hence the two spaces, but goes to
// metrics as null.
TEST_F(Analytics, LevelEndBeforeAnyStartReportsEmptyLevelFields) {
  Launch();
  MyAnalytics::LevelFailed(0, 5);
  EXPECT_EQ(w.LogLinesStartingWith("Analytics").at(0),
            "Analytics - LevelFailed: currentLevel: 0 levelName: 0 totalLevelsPlayed: 0 "
            "levelDiff:  levelLoop: 0 levelRandom: False score: 5 time: 0 progress: 0");
  const AnalyticsParams finish = LastMetrics("level_finish");
  EXPECT_EQ(std::get<int32_t>(*Param(finish, "level")), 0);
  EXPECT_EQ(*Param(finish, "level_diff"), AnalyticsValue(nullptr));  // no value, not ""
}

// Twelve operations are called, yet only seven reach metrics: start, failed, win, level up,
// tutorial, skin unlock and the ad event. The other five, such as Log and the banner call, must
// not cause a send.
TEST_F(Analytics, EveryMetricsReportIsFollowedByExactlyOneSend) {
  Launch();
  MyAnalytics::LevelStart(1, 1, "easy");
  MyAnalytics::LevelFailed(10, 2);
  MyAnalytics::LevelWin(0);
  MyAnalytics::LevelUp(2);
  MyAnalytics::Tutorial(3);
  MyAnalytics::Log("custom", "p");
  MyAnalytics::SkinUnlockEvent("hat", "coins");
  MyAnalytics::AdsEvent("video_ads_started", "rewarded", "get_more_balls", "start", true);
  MyAnalytics::OnAdsShowInterstitial();
  MyAnalytics::OnAdsShowBanner();
  MyAnalytics::OnAdsShowRewarded(true);
  MyAnalytics::NewHighScore(99);
  const auto calls = w.analytics.CallsOf("metrics");
  // The calls have to alternate between event and send. An odd number would already break the
  // pairs, and it would make the loop read past the end, so the test stops here in that case.
  ASSERT_EQ(calls.size() % 2, 0u);
  for (std::size_t i = 0; i < calls.size(); i += 2) {
    EXPECT_FALSE(calls[i].send) << i;
    EXPECT_TRUE(calls[i + 1].send) << i;
  }
  EXPECT_EQ(calls.size(), 2u * 7u);
  // The trace carries each send request too.
  std::size_t traced = 0;
  for (const std::string& line : w.trace.lines())
    if (line.find("\"send\":true") != std::string::npos) ++traced;
  EXPECT_EQ(traced, 7u);
}

// Shows which service hears of which operation, and under what name. Skin unlocks and ad events go
// to metrics alone, the OnAdsShow calls to social alone and without a log line. The ad log line
// leaves out the result, "watched", which only the metrics parameters carry.
TEST_F(Analytics, OtherOperationsUseTheirOwnNames) {
  Launch();
  MyAnalytics::LevelUp(4);
  MyAnalytics::Tutorial(2);
  MyAnalytics::Log("shop_open", "hats");
  MyAnalytics::SkinUnlockEvent("hat", "coins");
  MyAnalytics::AdsEvent("video_ads_watch", "interstitial", "menu", "watched", false);
  MyAnalytics::OnAdsShowInterstitial();
  MyAnalytics::OnAdsShowBanner();
  MyAnalytics::OnAdsShowRewarded(false);
  EXPECT_EQ(w.log.lines(),
            (std::vector<std::string>{"Analytics - LevelUp: 4", "Analytics - Tutorial: 2",
                                      "Analytics - Log: shop_open", "SkinUnlockEvent: hat coins",
                                      "Ads Event: video_ads_watch interstitial menu False"}));
  EXPECT_EQ(EventNames("engine"), (std::vector<std::string>{"LevelUp", "tutorial", "shop_open"}));
  EXPECT_EQ(w.analytics.Events("engine")[2].params,
            (AnalyticsParams{{"param1", std::string("hats")}}));
  EXPECT_EQ(EventNames("social"),
            (std::vector<std::string>{"levelUp", "tutorial: step_name - 2", "ad_shown_interstitial",
                                      "banner_shown", "rewarded_shown: False"}));
  EXPECT_EQ(EventNames("metrics"),
            (std::vector<std::string>{"level_up", "tutorial", "skin_unlock", "video_ads_watch"}));
  EXPECT_EQ(w.analytics.Events("metrics")[3].params,
            (AnalyticsParams{{"ad_type", std::string("interstitial")},
                             {"placement", std::string("menu")},
                             {"result", std::string("watched")},
                             {"connection", false}}));
}

// Static calls can still come in after the world is destroyed. They must keep their own counter
// going, here to 1, while log lines and service calls are silently skipped.
TEST_F(Analytics, WithTheEngineGoneServiceCallsAreSkipped) {
  Launch();
  ASSERT_EQ(Quillmoor::Scripts::Utils::ServicesBinding::Current(), w.world.get());
  w.world.reset();
  EXPECT_EQ(Quillmoor::Scripts::Utils::ServicesBinding::Current(), nullptr);
  // Cleared after the world is gone, so that anything recorded before or during its destruction
  // does not count.
  w.log.Clear();
  w.analytics.Clear();
  MyAnalytics::LevelStart(2, 2, "easy");
  MyAnalytics::LevelWin(0);
  EXPECT_EQ(MyAnalytics::_totalLevelStartCounter, 1);
  EXPECT_TRUE(w.log.lines().empty());
  EXPECT_TRUE(w.analytics.calls().empty());
}

}  // namespace
