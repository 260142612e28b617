/*
 * Turns game calls into log lines and reports for up to four analytics services, and keeps the
 * level counters those reports carry. OnCreate loads the stored counters, LevelStart advances and
 * saves them, and LevelFailed and LevelWin read them. Each helper skips a service the engine does
 * not provide. With no engine bound, level starts and ends still raise their events, and a start
 * still updates the state in memory. Those events drive LevelLengthTimer, whose Value goes into
 * the end reports.
 */
#include "game/services/my_analytics.h"

#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/math/format.h"
#include "engine/storage/stored_settings.h"
#include "game/services/level_length_timer.h"
#include "game/services/services_binding.h"

namespace Quillmoor::Scripts::MyAnalytics {
namespace {

// These keys name saved values: after a change of key, OnCreate finds nothing under the new one
// and falls back to its default.
constexpr const char* kStartCounterKey = "Analytics_TotalLevelStartCounter";
constexpr const char* kPreviousLevelKey = "Analytics_PreviousLevel";
constexpr const char* kUniqueLevelsKey = "Analytics_TotalUniqueLevelsPlayed";

// The bound engine's services, or null when none is bound.
const engine::Services* Bound() {
  // Looked up afresh by each public call instead of being kept, so a later binding takes effect at
  // the next report.
  engine::Engine* e = Utils::ServicesBinding::Current();
  return e ? &e->services() : nullptr;
}

void WriteLog(const engine::Services& s, const std::string& line) {
  if (s.log) s.log->Write(line);
}

void StoreInt(const engine::Services& s, const char* key, int32_t value) {
  // Without a settings store the counters live in memory alone and the caller carries on as usual.
  if (s.settings) s.settings->SetInt(key, value);
}

void EngineEvent(const engine::Services& s, const std::string& name,
                 const engine::AnalyticsParams& params) {
  if (s.engineAnalytics) s.engineAnalytics->CustomEvent(name, params);
}

void SocialEvent(const engine::Services& s, const std::string& name) {
  if (s.social) s.social->LogAppEvent(name);
}

void AttributionEvent(const engine::Services& s, const std::string& name,
                      const engine::AttributionParams& params) {
  if (s.attribution) s.attribution->TrackRichEvent(name, params);
}

// A product-metrics report is always followed by one send request.
void MetricsEvent(const engine::Services& s, const std::string& name,
                  const engine::AnalyticsParams& params) {
  if (!s.metrics) return;
  s.metrics->ReportEvent(name, params);
  s.metrics->SendBufferedEvents();
}

// Wraps on overflow instead of being undefined.
int32_t Incremented(int32_t v) {
  // The addition is done unsigned, so 2147483647 becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
}

// The difficulty as the log lines print it: nothing before the first start.
std::string Difficulty() {
  return MyAnalytics::LevelDifficulty.value_or("");
}

// The difficulty as a report parameter: no value (null) before the first start.
engine::AnalyticsValue DifficultyValue() {
  if (!MyAnalytics::LevelDifficulty) return nullptr;
  return *MyAnalytics::LevelDifficulty;
}

engine::AnalyticsParams LevelParams(int32_t loop, bool random) {
  // Loop and random come from the caller, which works them out before it raises the level event;
  // the other values are read here, after the handlers have run.
  return {
      {"level", MyAnalytics::LevelCurrentNumber},
      {"level_name", MyAnalytics::LevelOriginalNumber},
      {"level_count", MyAnalytics::_totalLevelStartCounter},
      {"level_diff", DifficultyValue()},
      {"level_loop", loop},
      {"level_random", random},
  };
}

// The failure and win reports differ only in the log line, the engine event name, the result
// and the progress.
void ReportLevelEnd(const std::string& logLine, const std::string& engineEvent,
                    const std::string& result, int32_t progress, int32_t loop, bool random) {
  const engine::Services* s = Bound();
  if (s) WriteLog(*s, logLine);
  // Raised with or without an engine, because LevelLengthTimer stops on it. The reports come after
  // it, so the time they carry is the stopped one.
  MyAnalytics::OnLevelFinish.Raise();
  if (!s) return;
  EngineEvent(*s, engineEvent, {{"Id", MyAnalytics::LevelCurrentNumber}});
  SocialEvent(*s, "game_end");
  AttributionEvent(*s, "af_fakeImpression", {{"imp", "1"}});
  // The six level parameters shared with the start report come first, followed by the three known
  // at a level's end.
  engine::AnalyticsParams params = LevelParams(loop, random);
  params.emplace_back("result", result);
  params.emplace_back("time", LevelLengthTimer::Value);
  params.emplace_back("progress", progress);
  MetricsEvent(*s, "level_finish", params);
}

}  // namespace

void MyAnalytics::OnCreate() {
  Utils::ServicesBinding::Bind(engine());
  const engine::StoredSettings& settings = engine().settings();
  // The default of -1 lets a first start at level 0 count as a change of level.
  _previousLevel = settings.GetInt(kPreviousLevelKey, -1);
  _totalUniqueLevelsPlayed = settings.GetInt(kUniqueLevelsKey, 0);
  _totalLevelStartCounter = settings.GetInt(kStartCounterKey, 0);
}

void MyAnalytics::SetUniqueLevelsCount(int32_t value) {
  _totalUniqueLevelsCount = value;
}

void MyAnalytics::SetLevelsRandomizer(bool flag) {
  _levelRandomizer = flag;
}

int32_t MyAnalytics::CurrentLoop() {
  // Gives how many times the start counter covers the level count: with 10 levels, starts 1 to 9
  // give 0, start 10 gives 1 and start 25 gives 2. A count of 0 would divide by zero, so it gives
  // loop 0.
  if (_totalUniqueLevelsCount == 0) return 0;
  // 64-bit so that the one overflowing quotient (min / -1) wraps instead of trapping.
  return static_cast<int32_t>(static_cast<int64_t>(_totalLevelStartCounter) /
                              _totalUniqueLevelsCount);
}

bool MyAnalytics::CurrentRandom() {
  // The comparison is strict, unlike the loop's step: with 10 levels and the randomizer on, start
  // 10 is already loop 1 but not random, and start 11 is the first random one.
  return _levelRandomizer && _totalLevelStartCounter > _totalUniqueLevelsCount;
}

void MyAnalytics::LevelStart(int32_t levelCurrentNumber, int32_t levelRealNumber,
                             std::string levelDiff) {
  const engine::Services* s = Bound();
  // The level fields are set before the event is raised, so its handlers see the new level.
  LevelCurrentNumber = levelCurrentNumber;
  LevelOriginalNumber = levelRealNumber;
  LevelDifficulty = std::move(levelDiff);

  {
    // The counters of one level start are saved together or not at all.
    std::optional<engine::SettingsBatch> batch;
    // The batch exists when there is a store to write to, and it ends with this block, so settings
    // written by OnLevelStart handlers stay outside it.
    if (s && s->settings) batch.emplace(*s->settings);
    _totalLevelStartCounter = Incremented(_totalLevelStartCounter);
    if (s) StoreInt(*s, kStartCounterKey, _totalLevelStartCounter);
    // Compares with the latest level alone. From a previous level of -1, the starts 1, 1, 2, 1 add
    // 3: the repeat is skipped, but the return to level 1 counts again.
    if (LevelCurrentNumber != _previousLevel) {
      _previousLevel = LevelCurrentNumber;
      if (s) StoreInt(*s, kPreviousLevelKey, _previousLevel);
      _totalUniqueLevelsPlayed = Incremented(_totalUniqueLevelsPlayed);
      if (s) StoreInt(*s, kUniqueLevelsKey, _totalUniqueLevelsPlayed);
    }
  }

  // Worked out after the counter has moved, so both values include the start being reported.
  const bool random = CurrentRandom();
  const int32_t loop = CurrentLoop();
  if (s) {
    WriteLog(*s, "Analytics - LevelStart: currentLevel: " + std::to_string(LevelCurrentNumber) +
                     " levelName: " + std::to_string(LevelOriginalNumber) +
                     " totalLevelsPlayed: " + std::to_string(_totalLevelStartCounter) +
                     " levelLoop: " + std::to_string(loop) + " levelDiff: " + Difficulty() +
                     " levelRandom: " + engine::FormatBool(random));
  }
  // Comes before the early return because LevelLengthTimer restarts its count on it even when no
  // engine is bound.
  OnLevelStart.Raise();
  if (!s) return;
  EngineEvent(*s, "Level Start", {{"Id", LevelCurrentNumber}});
  SocialEvent(*s, "game_start");
  MetricsEvent(*s, "level_start", LevelParams(loop, random));
}

void MyAnalytics::LevelFailed(int32_t progress, int32_t score) {
  // An end leaves the counters alone, so loop and random match the values of the level's start
  // unless the level count, the randomizer flag or the counters were set in between.
  const bool random = CurrentRandom();
  const int32_t loop = CurrentLoop();
  // The timer is read after OnLevelFinish has stopped it; stopping does not change the value.
  const std::string line =
      "Analytics - LevelFailed: currentLevel: " + std::to_string(LevelCurrentNumber) +
      " levelName: " + std::to_string(LevelOriginalNumber) +
      " totalLevelsPlayed: " + std::to_string(_totalLevelStartCounter) +
      " levelDiff: " + Difficulty() + " levelLoop: " + std::to_string(loop) +
      " levelRandom: " + engine::FormatBool(random) + " score: " + std::to_string(score) +
      " time: " + engine::FormatFloat(LevelLengthTimer::Value) +
      " progress: " + std::to_string(progress);
  // The score goes into the log line alone; the metrics report carries the result, time and
  // progress instead.
  ReportLevelEnd(line, "Level Failed", "lose", progress, loop, random);
}

void MyAnalytics::LevelWin(int32_t score) {
  const bool random = CurrentRandom();
  const int32_t loop = CurrentLoop();
  const std::string line =
      "Analytics - LevelWin: currentLevel: " + std::to_string(LevelCurrentNumber) +
      " levelName: " + std::to_string(LevelOriginalNumber) +
      " totalLevelsPlayed: " + std::to_string(_totalLevelStartCounter) +
      " score: " + std::to_string(score) +
      " time: " + engine::FormatFloat(LevelLengthTimer::Value) +
      " progress: 100 levelDiff: " + Difficulty();
  // A win has a fixed progress of 100. Its log line leaves out loop and random, which still reach
  // the metrics report.
  ReportLevelEnd(line, "Level Finished", "win", 100, loop, random);
}

void MyAnalytics::AdsEvent(const std::string& name, const std::string& adType,
                           const std::string& placement, const std::string& result,
                           bool connection) {
  const engine::Services* s = Bound();
  if (!s) return;
  // Ad events go to product metrics and the log, not to the other services. The result is in the
  // report but not in the log line.
  MetricsEvent(*s, name,
               {{"ad_type", adType},
                {"placement", placement},
                {"result", result},
                {"connection", connection}});
  WriteLog(*s, "Ads Event: " + name + " " + adType + " " + placement + " " +
                   engine::FormatBool(connection));
}

void MyAnalytics::LevelUp(int32_t newLevel) {
  const engine::Services* s = Bound();
  if (!s) return;
  WriteLog(*s, "Analytics - LevelUp: " + std::to_string(newLevel));
  EngineEvent(*s, "LevelUp", {{"level", newLevel}});
  SocialEvent(*s, "levelUp");
  MetricsEvent(*s, "level_up", {{"level", newLevel}});
}

void MyAnalytics::Tutorial(int32_t currentStep) {
  const engine::Services* s = Bound();
  if (!s) return;
  WriteLog(*s, "Analytics - Tutorial: " + std::to_string(currentStep));
  EngineEvent(*s, "tutorial", {{"step_name", currentStep}});
  // This service is given a name without parameters, so the step becomes part of the name: step 3
  // is sent as "tutorial: step_name - 3".
  SocialEvent(*s, "tutorial: step_name - " + std::to_string(currentStep));
  MetricsEvent(*s, "tutorial", {{"step_name", currentStep}});
}

void MyAnalytics::Log(const std::string& name, const std::string& param1) {
  const engine::Services* s = Bound();
  if (!s) return;
  WriteLog(*s, "Analytics - Log: " + name);
  // The caller's name is used as the event name itself, and the parameter goes to the engine's
  // analytics without being logged.
  EngineEvent(*s, name, {{"param1", param1}});
}

void MyAnalytics::SkinUnlockEvent(const std::string& skinName, const std::string& unlockType) {
  const engine::Services* s = Bound();
  if (!s) return;
  MetricsEvent(*s, "skin_unlock", {{"skinName", skinName}, {"unlockType", unlockType}});
  WriteLog(*s, "SkinUnlockEvent: " + skinName + " " + unlockType);
}

void MyAnalytics::OnAdsShowInterstitial() {
  if (const engine::Services* s = Bound()) SocialEvent(*s, "ad_shown_interstitial");
}

void MyAnalytics::OnAdsShowBanner() {
  if (const engine::Services* s = Bound()) SocialEvent(*s, "banner_shown");
}

void MyAnalytics::OnAdsShowRewarded(bool finished) {
  // The outcome is written into the event name, as no parameters are sent with it.
  if (const engine::Services* s = Bound())
    SocialEvent(*s, "rewarded_shown: " + engine::FormatBool(finished));
}

void MyAnalytics::NewHighScore(int32_t) {}

void MyAnalytics::ResetStatics() {
  // Clearing also drops the handlers of a timer that is still enabled, which hears level events
  // again after it is next enabled. Dropping its old connections later changes nothing, since
  // their handlers are no longer in the list.
  OnLevelStart.Clear();
  OnLevelFinish.Clear();
  // This resets memory and leaves the stored settings alone, so the next OnCreate loads the saved
  // counters over these values.
  _totalLevelStartCounter = 0;
  _previousLevel = -1;
  _totalUniqueLevelsPlayed = 1;
  // No counter can exceed this largest count, so CurrentRandom stays false until
  // SetUniqueLevelsCount gives a smaller one.
  _totalUniqueLevelsCount = std::numeric_limits<int32_t>::max();
  LevelCurrentNumber = 0;
  LevelOriginalNumber = 0;
  LevelDifficulty.reset();
  _levelRandomizer = false;
  LevelLengthTimer::Value = 0.0f;
}

}  // namespace Quillmoor::Scripts::MyAnalytics
