/*
 * Gates ad requests behind two static flags and passes the adapter's answers on to listeners and
 * analytics. A request that gets through sets _isShowingAds and raises a show event; a close or a
 * failed show raises the closed event, clears the flag and restarts the countdown that permits the
 * next interstitial. Flags and events are static and work without a behaviour, while the countdown
 * is a sequence that needs one to run on.
 */
#include "game/services/my_ads.h"

#include "engine/core/engine.h"
#include "engine/math/format.h"
#include "game/services/my_analytics.h"
#include "game/services/services_binding.h"

namespace Quillmoor::Scripts::MyAds {
namespace {

using Analytics = MyAnalytics::MyAnalytics;

void WriteLog(const std::string& line) {
  if (engine::Engine* e = Utils::ServicesBinding::Current()) e->log().Write(line);
}

// Read from the device for every report: any reachability counts as a connection.
bool HasConnection() {
  // No bound engine, or an engine without a reachability service, is reported as no connection.
  engine::Engine* e = Utils::ServicesBinding::Current();
  const engine::Reachability* r = e ? e->services().reachability : nullptr;
  return r && engine::IsReachable(r->Current());
}

void Report(const std::string& name, const std::string& adType, const std::string& placement,
            const std::string& result) {
  Analytics::AdsEvent(name, adType, placement, result, HasConnection());
}

// The registered facade behaviour, unless it is gone or going.
MyAds* LiveInstance() {
  // The reference can still lead to a behaviour already marked destroyed, so both cases are tested
  // before it is replaced or asked to start a sequence.
  MyAds* instance = MyAds::Instance.get();
  return instance && !instance->isDestroyed() ? instance : nullptr;
}

// A close reported while no facade behaviour is alive: the line, the closed event and the
// on-screen flag as for any close, so later requests are not refused for ever. Only the countdown
// restart needs the behaviour and is skipped.
void CloseWithoutInstance(const std::string& line, const Utils::AtomicEvent<>& closed) {
  WriteLog(line);
  closed.Raise();
  MyAds::_isShowingAds = false;
}

bool IsMissing(const MyAds::Handler& handler) {
  // A delegate made from a null function equals the default one, so both count as missing. Without
  // this test, unsubscribing a missing handler would take out the empty handler that each event
  // holds from the start.
  return handler == MyAds::Handler();
}

}  // namespace

void MyAds::OnCreate() {
  Utils::ServicesBinding::Bind(engine());
  if (!LiveInstance()) Instance = engine::Ref<MyAds>(this);
}

void MyAds::OnStart() {
  StopAllSequences();
  StartSequence(InterstitialCountdown(interstitialFirstTimer));
}

engine::Sequence MyAds::InterstitialCountdown(float delay) {
  co_await engine::Wait(delay);
  // The permission must be set before the automatic request, which is refused without it. If a
  // rewarded ad is on screen at that moment the request is refused, but the permission stays set
  // for a later one.
  _interstitialCanShow = true;
  if (interstitialAutoShow) InterstitialShow();
}

void MyAds::RestartCountdown() {
  // Dropping the pending countdown makes the delay run from the latest close: with the default
  // times, a rewarded ad closed at 100 s moves the first permission from 120 s to 160 s.
  StopAllSequences();
  StartSequence(InterstitialCountdown(interstitialLoopTimer));
}

void MyAds::InterstitialShow() {
  WriteLog("[MyAds] ShowInterstitial isShowingAds - " + engine::FormatBool(_isShowingAds) +
           " interstitialCanShow - " + engine::FormatBool(_interstitialCanShow));
  if (_isShowingAds || !_interstitialCanShow) return;
  // Both flags change before the raise because a handler may answer at once. A failed show clears
  // _isShowingAds inside Raise, and setting it afterwards would block later requests.
  _isShowingAds = true;
  _interstitialCanShow = false;
  OnInterstitialShow.Raise();
}

void MyAds::RewardedShow(const std::string& name) {
  WriteLog("[MyAds] ShowRewarded isShowingAds - " + engine::FormatBool(_isShowingAds));
  // A rewarded ad ignores the interstitial permission and leaves it as it is; a second ad on
  // screen is the one reason to refuse.
  if (_isShowingAds) return;
  _isShowingAds = true;
  OnRewardedShow.Raise(name);
}

void MyAds::OnEnableInterstitial(const Handler& closed) {
  if (!IsMissing(closed)) OnInterstitialClosed += closed;
}

void MyAds::OnDisableInterstitial(const Handler& closed) {
  if (!IsMissing(closed)) OnInterstitialClosed -= closed;
}

void MyAds::OnEnableRewarded(const Handler& loaded, const Handler& reward, const Handler& closed) {
  if (!IsMissing(loaded)) OnRewardedLoaded += loaded;
  if (!IsMissing(reward)) OnRewardedReward += reward;
  if (!IsMissing(closed)) OnRewardedClosed += closed;
}

void MyAds::OnDisableRewared(const Handler& loaded, const Handler& reward, const Handler& closed) {
  if (!IsMissing(loaded)) OnRewardedLoaded -= loaded;
  if (!IsMissing(reward)) OnRewardedReward -= reward;
  if (!IsMissing(closed)) OnRewardedClosed -= closed;
}

void MyAds::InterstitialClosed() {
  WriteLog("[MyAds] OnAdsInterstitialClosed");
  // The flag is still set while the listeners run, so a show requested from a closed handler is
  // refused.
  OnInterstitialClosed.Raise();
  _isShowingAds = false;
  RestartCountdown();
}

void MyAds::RewardedClosed() {
  WriteLog("[MyAds] OnAdsRewardedClosed");
  OnRewardedClosed.Raise();
  _isShowingAds = false;
  RestartCountdown();
}

void MyAds::RewardedLoaded() {
  OnRewardedLoaded.Raise();
}

void MyAds::InterstitialShowFeedback(bool result) {
  // Success leaves _isShowingAds set until the adapter calls InterstitialClosed. The watched
  // report goes out here already, while a rewarded ad sends its own from RewardedReward.
  if (result) {
    Report("video_ads_available", "interstitial", "get_bonus_no_thanks", "success");
    Report("video_ads_started", "interstitial", "get_bonus_no_thanks", "start");
    Report("video_ads_watch", "interstitial", "get_bonus_no_thanks", "watched");
    return;
  }
  // A failed show takes the path of a close, so listeners waiting for the closed event still get
  // it and the countdown starts again.
  if (MyAds* instance = LiveInstance()) {
    instance->InterstitialClosed();
  } else {
    CloseWithoutInstance("[MyAds] OnAdsInterstitialClosed", OnInterstitialClosed);
  }
  Report("video_ads_available", "interstitial", "get_bonus_no_thanks", "not_available");
}

void MyAds::RewardedShowFeedback(bool result) {
  if (result) {
    Report("video_ads_available", "rewarded", "get_more_balls", "success");
    Report("video_ads_started", "rewarded", "get_more_balls", "start");
    return;
  }
  if (MyAds* instance = LiveInstance()) {
    instance->RewardedClosed();
  } else {
    CloseWithoutInstance("[MyAds] OnAdsRewardedClosed", OnRewardedClosed);
  }
  Report("video_ads_available", "rewarded", "get_more_balls", "not_available");
}

void MyAds::RewardedReward(const std::string& adUnitId) {
  // The reward does not end the ad: the flag stays set until RewardedClosed.
  OnRewardedReward.Raise();
  Report("video_ads_watch", "rewarded", adUnitId, "watched");
}

void MyAds::ResetStatics() {
  Instance.Reset();
  for (Utils::AtomicEvent<>* e :
       {&BannerShow, &BannerHide, &OnInterstitialShow, &OnInterstitialClosed, &OnRewardedLoaded,
        &OnRewardedReward, &OnRewardedClosed})
    e->Clear();
  // Cleared apart from the loop because its handlers take a string, which makes it a different
  // type.
  OnRewardedShow.Clear();
  _isShowingAds = false;
  _interstitialCanShow = false;
}

}  // namespace Quillmoor::Scripts::MyAds
