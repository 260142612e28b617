#pragma once
// The analytics facade: the one place where the game reports level start, win, failure and ad
// events to the outside services. Every operation is static; each fans one call out to the
// engine analytics, social app-event, attribution and product-metrics clients with that
// service's own event names, and writes one debug line. Three counters persist in stored settings
// ("Analytics_TotalLevelStartCounter", "Analytics_PreviousLevel",
// "Analytics_TotalUniqueLevelsPlayed"); they are loaded when a MyAnalytics behaviour is created.
//
// The services are the bound engine's (see ServicesBinding), bound when the run's engine is
// created. A start before any MyAnalytics behaviour was created counts from the initial values
// and overwrites the stored counters. With no engine bound the facade keeps its counters and
// raises its events but makes no service call.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/scene/behaviour.h"
#include "game/services/event.h"

namespace Quillmoor::Scripts::MyAnalytics {

class MyAnalytics : public engine::Behaviour {
 public:
  // Raised by LevelStart, and by LevelWin and LevelFailed. Each holds one empty handler from the
  // start; subscribing swaps the handler list atomically.
  static inline Utils::AtomicEvent<> OnLevelStart{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnLevelFinish{Utils::WithEmptyHandler{}};

  static inline int32_t _totalLevelStartCounter = 0;   // level starts ever reported here
  static inline int32_t _previousLevel = -1;           // shown level of the latest start
  static inline int32_t _totalUniqueLevelsPlayed = 1;  // starts whose shown level changed
  static inline int32_t _totalUniqueLevelsCount = std::numeric_limits<int32_t>::max();
  static inline int32_t LevelCurrentNumber = 0;   // shown level of the level in progress
  static inline int32_t LevelOriginalNumber = 0;  // scene number of the level in progress
  static inline std::optional<std::string> LevelDifficulty;  // none before the first start
  static inline bool _levelRandomizer = false;

  static void SetUniqueLevelsCount(int32_t value);
  static void SetLevelsRandomizer(bool flag);
  static void LevelStart(int32_t levelCurrentNumber, int32_t levelRealNumber,
                         std::string levelDiff);
  static void LevelWin(int32_t score);
  static void LevelFailed(int32_t progress, int32_t score);
  static void AdsEvent(const std::string& name, const std::string& adType,
                       const std::string& placement, const std::string& result, bool connection);
  static void LevelUp(int32_t newLevel);
  static void Tutorial(int32_t currentStep);
  static void Log(const std::string& name, const std::string& param1);
  static void SkinUnlockEvent(const std::string& skinName, const std::string& unlockType);
  static void OnAdsShowInterstitial();
  static void OnAdsShowBanner();
  static void OnAdsShowRewarded(bool finished);
  static void NewHighScore(int32_t value);

  // Loop number and random flag of a level report, from the current counters.
  static int32_t CurrentLoop();
  static bool CurrentRandom();

  // Puts every static back to its value before anything ran, with no event handler but the
  // empty one (tests share one process).
  static void ResetStatics();

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::MyAnalytics
