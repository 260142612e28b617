#pragma once
// The ads facade: the seam between the game and an ad adapter. It shows no ads itself. It decides
// when an interstitial may be shown (interstitialFirstTimer seconds after start-up, then
// interstitialLoopTimer seconds after each closed ad), keeps one flag for "an ad of either kind
// is on screen", and talks to the rest of the game only through static events and operations:
// a request raises a show event for the adapter; the adapter answers through the feedback
// operations, which update the flags, raise the closed and reward events and report ad analytics
// through MyAnalytics::AdsEvent, with the device's reachability read for each report.
//
// Every event holds one empty handler from the start; subscribing swaps the handler list
// atomically.
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "game/services/event.h"

namespace Quillmoor::Scripts::MyAds {

class MyAds : public engine::Behaviour {
 public:
  using Handler = Utils::Delegate<>;
  using PlacementHandler = Utils::Delegate<std::string>;

  // The registered facade behaviour: the first one created while none is alive.
  static inline engine::Ref<MyAds> Instance;
  static inline Utils::AtomicEvent<> BannerShow{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> BannerHide{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnInterstitialShow{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnInterstitialClosed{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnRewardedLoaded{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<std::string> OnRewardedShow{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnRewardedReward{Utils::WithEmptyHandler{}};
  static inline Utils::AtomicEvent<> OnRewardedClosed{Utils::WithEmptyHandler{}};
  static inline bool _isShowingAds = false;         // an ad of either kind is on screen
  static inline bool _interstitialCanShow = false;  // the countdown ran out since the last one

  float interstitialFirstTimer = 120.0f;  // [Units: s] start-up to the first permitted interstitial
  float interstitialLoopTimer = 60.0f;    // [Units: s] close of any ad to the next permission
  bool interstitialAutoShow = false;      // request an interstitial when the countdown runs out

  static void Reflect(engine::TypeBuilder<MyAds>& t) {
    t.Field("interstitialFirstTimer", &MyAds::interstitialFirstTimer)
        .Field("interstitialLoopTimer", &MyAds::interstitialLoopTimer)
        .Field("interstitialAutoShow", &MyAds::interstitialAutoShow)
        .Operation("InterstitialClosed", &MyAds::InterstitialClosed)
        .Operation("RewardedLoaded", &MyAds::RewardedLoaded)
        .Operation("RewardedClosed", &MyAds::RewardedClosed);
  }

  // Requests (game code).
  static void InterstitialShow();
  static void RewardedShow(const std::string& name);

  // Listener registration; a missing (empty) handler is ignored.
  static void OnEnableInterstitial(const Handler& closed);
  static void OnDisableInterstitial(const Handler& closed);
  static void OnEnableRewarded(const Handler& loaded, const Handler& reward, const Handler& closed);
  static void OnDisableRewared(const Handler& loaded, const Handler& reward, const Handler& closed);

  // Feedback (the ad adapter).
  static void InterstitialShowFeedback(bool result);
  static void RewardedShowFeedback(bool result);
  static void RewardedReward(const std::string& adUnitId);
  void InterstitialClosed();
  void RewardedLoaded();
  void RewardedClosed();

  // Back to the state before anything ran (tests share one process).
  static void ResetStatics();

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Sequence InterstitialCountdown(float delay);
  void RestartCountdown();
};

}  // namespace Quillmoor::Scripts::MyAds
