/*
 * Checks when interstitial and rewarded ads may go on screen, which events the outside hears, and
 * what the feedback calls report to analytics. Requests enter through static functions of MyAds,
 * while the countdown and the close calls belong to a facade component living in a simulated world
 * that w.Run moves forward in time. An interstitial needs a screen free of ads and a permission
 * that a finished countdown grants; showing one spends the permission, and closing an ad starts
 * the countdown again. A rewarded ad needs the free screen alone. The fixture listens to the
 * static events, so a test reads its counters to see whether a request got through.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/services/services_world.h"

namespace {

using Quillmoor::Scripts::MyAds::MyAds;
using Quillmoor::Scripts::Utils::Delegate;
using Quillmoor::Scripts::Utils::ScopedConnection;

// Stands in for an ad adapter and a game screen: counts what the facade raises.
struct AdListener {
  int interstitialShows = 0;
  int interstitialClosed = 0;
  std::vector<std::string> rewardedShows;
  int rewardedClosed = 0;
  // The fixture leaves this counter and the next unconnected. They serve the test that makes its
  // own AdListener and subscribes it by hand.
  int loaded = 0;
  int rewards = 0;
  void OnInterstitialShow() { ++interstitialShows; }
  void OnInterstitialClosed() { ++interstitialClosed; }
  void OnRewardedShow(std::string placement) { rewardedShows.push_back(placement); }
  void OnRewardedClosed() { ++rewardedClosed; }
  void OnLoaded() { ++loaded; }
  void OnReward() { ++rewards; }
};

// Gives each test a fresh world and a listener wired to four ad events. The facade is left out of
// SetUp so that a test can choose its timers, or do without one.
class Ads : public testing::Test {
 protected:
  // The events are static and outlive the test, so each subscription is held as a
  // ScopedConnection. Without it, a later test would call into a listener that is already
  // destroyed.
  void SetUp() override {
    w.Start();
    connections.push_back(MyAds::OnInterstitialShow.Connect(
        Delegate<>::Bind<&AdListener::OnInterstitialShow>(&listener)));
    connections.push_back(MyAds::OnInterstitialClosed.Connect(
        Delegate<>::Bind<&AdListener::OnInterstitialClosed>(&listener)));
    connections.push_back(MyAds::OnRewardedShow.Connect(
        Delegate<std::string>::Bind<&AdListener::OnRewardedShow>(&listener)));
    connections.push_back(MyAds::OnRewardedClosed.Connect(
        Delegate<>::Bind<&AdListener::OnRewardedClosed>(&listener)));
  }
  // Builds a facade that wakes up with the given timers, in seconds: first for the opening
  // countdown, loop for those after a close. The object belongs to the world, so the reference is
  // good until that object or the world is destroyed.
  MyAds& AddFacade(float first = 120.0f, float loop = 60.0f, bool autoShow = false) {
    auto& obj = w.world->CreateObject("Ads");
    obj.SetActive(false);  // scene fields are set before the facade wakes up
    MyAds* ads = obj.AddComponent<MyAds>();
    ads->interstitialFirstTimer = first;
    ads->interstitialLoopTimer = loop;
    ads->interstitialAutoShow = autoShow;
    // Activation has to come last: the opening countdown must start from the values just set.
    obj.SetActive(true);
    return *ads;
  }
  // Flattens the metrics events to one string each, so a test can compare a whole sequence at
  // once. Text parameters are appended in their stored order and a flag becomes "connected" or
  // "offline", as in "video_ads_watch rewarded u watched offline". Values of other types are left
  // out.
  std::vector<std::string> AdEvents() const {
    std::vector<std::string> out;
    for (const auto& c : w.analytics.Events("metrics")) {
      std::string row = c.event;
      for (const auto& [k, v] : c.params) {
        if (const auto* s = std::get_if<std::string>(&v)) row += " " + *s;
        if (const auto* b = std::get_if<bool>(&v)) row += *b ? " connected" : " offline";
      }
      out.push_back(row);
    }
    return out;
  }

  // Members are destroyed in reverse order: the connections go first, while the listener they
  // point to still exists, and the world goes last.
  test::ServicesWorld w;
  AdListener listener;
  std::vector<ScopedConnection> connections;
};

// Probes both sides of the limit: 119.9 s is refused, and 119.9 + 0.2 = 120.1 s is accepted. The
// log line shows the two conditions as they stood at the request, before the show changed them,
// which is why the accepted request still prints False and True.
TEST_F(Ads, FirstInterstitialIsAllowedAfter120Seconds) {
  AddFacade();
  w.Run(119.9);
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 0);
  EXPECT_EQ(w.log.lines().back(),
            "[MyAds] ShowInterstitial isShowingAds - False interstitialCanShow - False");
  w.Run(0.2);
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 1);
  EXPECT_EQ(w.log.lines().back(),
            "[MyAds] ShowInterstitial isShowingAds - False interstitialCanShow - True");
  MyAds::InterstitialShow();  // on screen: dropped
  EXPECT_EQ(listener.interstitialShows, 1);
  EXPECT_EQ(w.log.lines().back(),
            "[MyAds] ShowInterstitial isShowingAds - True interstitialCanShow - False");
}

// If the first close left its countdown running, permission would come 60 s after it, only 30 s
// into the last wait. The refusal at 59.9 s shows that the second close replaced that countdown,
// and 60.1 s shows that the new one runs its full length.
TEST_F(Ads, EachCloseRestartsTheCountdownWithoutStacking) {
  MyAds& ads = AddFacade();
  w.Run(121);
  MyAds::InterstitialShow();
  ads.InterstitialClosed();
  EXPECT_EQ(w.log.lines().back(), "[MyAds] OnAdsInterstitialClosed");
  EXPECT_EQ(listener.interstitialClosed, 1);
  w.Run(30);
  MyAds::RewardedShow("get_more_balls");
  ads.RewardedClosed();  // a second close 30 s later: the countdown starts again from here
  EXPECT_EQ(w.log.lines().back(), "[MyAds] OnAdsRewardedClosed");
  w.Run(59.9);
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 1);
  w.Run(0.2);
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 2);
}

// The rewarded ad goes up at time zero, long before the 120 s are over. A second request is
// dropped, not queued. The countdown keeps running behind the ad, so at 121 s the permission
// exists and the ad on screen is the one thing in the way.
TEST_F(Ads, RewardedNeedsNoPermissionAndBlocksInterstitialsUntilClosed) {
  MyAds& ads = AddFacade();
  MyAds::RewardedShow("get_more_balls");
  EXPECT_EQ(listener.rewardedShows, (std::vector<std::string>{"get_more_balls"}));
  EXPECT_EQ(w.log.lines().back(), "[MyAds] ShowRewarded isShowingAds - False");
  MyAds::RewardedShow("again");
  EXPECT_EQ(listener.rewardedShows.size(), 1u);
  EXPECT_EQ(w.log.lines().back(), "[MyAds] ShowRewarded isShowingAds - True");
  w.Run(121);  // the countdown runs out while the rewarded ad is on screen
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 0);
  ads.RewardedClosed();
  MyAds::InterstitialShow();  // the permission granted meanwhile survives the close
  EXPECT_EQ(listener.interstitialShows, 1);
}

// A rewarded ad does not spend the permission, and its close restarts the countdown without taking
// back what was already granted. The interstitial therefore goes through at once, with no new 60 s
// wait.
TEST_F(Ads, RewardedWhileAllowedKeepsThePermission) {
  MyAds& ads = AddFacade();
  w.Run(121);
  MyAds::RewardedShow("get_more_balls");
  ads.RewardedClosed();
  MyAds::InterstitialShow();
  EXPECT_EQ(listener.interstitialShows, 1);
}

// A failed show has to be treated as a close, or the on-screen flag would stay set and block later
// ads. The failure comes at 10 s, so permission at about 70 s can only come from the 60 s loop
// timer: the opening countdown would have lasted until 120 s.
TEST_F(Ads, FailedRewardedFeedbackClosesOnTheFacadeSide) {
  AddFacade();
  w.Run(10);
  MyAds::RewardedShow("get_more_balls");
  MyAds::RewardedShowFeedback(false);
  EXPECT_EQ(listener.rewardedClosed, 1);
  EXPECT_FALSE(MyAds::_isShowingAds);
  EXPECT_EQ(AdEvents(),
            (std::vector<std::string>{
                "video_ads_available rewarded get_more_balls not_available connected"}));
  w.Run(59.9);  // the countdown restarted with the loop timer
  EXPECT_FALSE(MyAds::_interstitialCanShow);
  w.Run(0.2);
  EXPECT_TRUE(MyAds::_interstitialCanShow);
}

// One feedback call with the analytics rows and log lines it must produce, both in order. The
// label becomes part of the test name, so it must be unique and made of letters and digits.
struct FeedbackCase {
  const char* label;
  // A plain function pointer, so the lambdas given here cannot capture anything and have to use
  // static MyAds functions.
  void (*run)();
  std::vector<std::string> events;
  std::vector<std::string> lines;
};

class Feedback : public Ads, public testing::WithParamInterface<FeedbackCase> {};

TEST_P(Feedback, ReportsItsAdAnalyticsInOrder) {
  const FeedbackCase& c = GetParam();
  AddFacade();
  // Dropped so that the exact comparison below sees nothing but the lines of the call under test.
  w.log.Clear();
  c.run();
  EXPECT_EQ(AdEvents(), c.events);
  EXPECT_EQ(w.log.lines(), c.lines);
  // Reachability is read afresh for every report.
  EXPECT_EQ(w.reachability.reads(), static_cast<int>(c.events.size()));
}

// A successful interstitial reports available, started and watched in one go. A successful
// rewarded ad stops at started, because its watched row comes from the separate reward call. In
// the failed interstitial case the close line precedes the report, so the facade closes first and
// reports afterwards.
INSTANTIATE_TEST_SUITE_P(
    Ads, Feedback,
    testing::Values(
        FeedbackCase{"InterstitialShown",
                     [] { MyAds::InterstitialShowFeedback(true); },
                     {"video_ads_available interstitial get_bonus_no_thanks success connected",
                      "video_ads_started interstitial get_bonus_no_thanks start connected",
                      "video_ads_watch interstitial get_bonus_no_thanks watched connected"},
                     {"Ads Event: video_ads_available interstitial get_bonus_no_thanks True",
                      "Ads Event: video_ads_started interstitial get_bonus_no_thanks True",
                      "Ads Event: video_ads_watch interstitial get_bonus_no_thanks True"}},
        FeedbackCase{"InterstitialFailed",
                     [] { MyAds::InterstitialShowFeedback(false); },
                     {"video_ads_available interstitial get_bonus_no_thanks not_available "
                      "connected"},
                     {"[MyAds] OnAdsInterstitialClosed",
                      "Ads Event: video_ads_available interstitial get_bonus_no_thanks True"}},
        FeedbackCase{"RewardedShown",
                     [] { MyAds::RewardedShowFeedback(true); },
                     {"video_ads_available rewarded get_more_balls success connected",
                      "video_ads_started rewarded get_more_balls start connected"},
                     {"Ads Event: video_ads_available rewarded get_more_balls True",
                      "Ads Event: video_ads_started rewarded get_more_balls True"}},
        FeedbackCase{"Reward",
                     [] { MyAds::RewardedReward("unit-7"); },
                     {"video_ads_watch rewarded unit-7 watched connected"},
                     {"Ads Event: video_ads_watch rewarded unit-7 True"}}),
    [](const testing::TestParamInfo<FeedbackCase>& param_info) { return param_info.param.label; });

// Both reports use the same facade, so a reachability value cached at start-up would make the rows
// equal. A carrier connection counts as connected.
TEST_F(Ads, ConnectionFollowsTheDeviceForEachReport) {
  AddFacade();
  w.reachability.Set(engine::NetworkReachability::NotReachable);
  MyAds::RewardedReward("u");
  w.reachability.Set(engine::NetworkReachability::ReachableViaCarrier);
  MyAds::RewardedReward("u");
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"video_ads_watch rewarded u watched offline",
                                                  "video_ads_watch rewarded u watched connected"}));
}

// Handlers are added and removed through static calls before a facade exists. The count of 2 is
// the built-in empty handler plus the one from screen; the call with three empty delegates adds
// nothing. Removal must be given delegates equal to those that were added.
TEST_F(Ads, DisablingRewardedListenersRemovesAllThree) {
  AdListener screen;
  const auto loaded = Delegate<>::Bind<&AdListener::OnLoaded>(&screen);
  const auto reward = Delegate<>::Bind<&AdListener::OnReward>(&screen);
  const auto closed = Delegate<>::Bind<&AdListener::OnRewardedClosed>(&screen);
  MyAds::OnEnableRewarded(loaded, reward, closed);
  MyAds::OnEnableRewarded({}, {}, {});  // missing handlers are ignored
  EXPECT_EQ(MyAds::OnRewardedLoaded.handlerCount(), 2u);
  MyAds::OnDisableRewared(loaded, reward, closed);
  MyAds& ads = AddFacade();
  ads.RewardedLoaded();
  MyAds::RewardedReward("u");
  ads.RewardedClosed();
  EXPECT_EQ(screen.loaded + screen.rewards + screen.rewardedClosed, 0);
  EXPECT_EQ(MyAds::OnRewardedLoaded.handlerCount(), 1u);  // the empty handler stays
}

// The first request comes without any InterstitialShow call. The second countdown ends behind a
// rewarded ad: nothing is raised, but the permission is kept. Once that ad is closed, the second
// request has arrived by the end of another 60.1 s.
TEST_F(Ads, AutoShowRequestsWheneverTheCountdownRunsOutWithNoAdOnScreen) {
  MyAds& ads = AddFacade(120.0f, 60.0f, true);
  w.Run(120.1);
  EXPECT_EQ(listener.interstitialShows, 1);
  ads.InterstitialClosed();
  MyAds::RewardedShow("get_more_balls");  // on screen when the next countdown runs out
  w.Run(60.1);
  EXPECT_EQ(listener.interstitialShows, 1);
  EXPECT_TRUE(MyAds::_interstitialCanShow);
  ads.RewardedClosed();
  w.Run(60.1);
  EXPECT_EQ(listener.interstitialShows, 2);
}

// The permission is static and shared by both facades. At 10.1 s it can only come from the second
// one, since the first still has about 110 s to go.
TEST_F(Ads, SecondFacadeKeepsTheFirstAsInstanceButRunsItsOwnCountdown) {
  MyAds& first = AddFacade();
  MyAds& second = AddFacade(10.0f);
  EXPECT_EQ(MyAds::Instance.get(), &first);
  EXPECT_NE(MyAds::Instance.get(), &second);
  w.Run(10.1);
  EXPECT_TRUE(MyAds::_interstitialCanShow);
}

// Feedback may arrive after the facade is gone, so the static side must clear the flag and raise
// the closed event itself. The flag is shared by both kinds of ad: the failed interstitial also
// clears it while the rewarded ad "next" holds it.
TEST_F(Ads, FailedFeedbackWithoutAFacadeStillClearsTheOnScreenFlag) {
  MyAds& ads = AddFacade();
  w.world->Destroy(ads.object());
  // A short run lets the destruction take effect before Instance is checked.
  w.Run(0.1);
  ASSERT_EQ(MyAds::Instance.get(), nullptr);
  MyAds::RewardedShow("get_more_balls");
  MyAds::RewardedShowFeedback(false);
  EXPECT_EQ(listener.rewardedClosed, 1);
  EXPECT_FALSE(MyAds::_isShowingAds);
  MyAds::RewardedShow("next");  // not refused for ever
  EXPECT_EQ(listener.rewardedShows, (std::vector<std::string>{"get_more_balls", "next"}));
  MyAds::InterstitialShowFeedback(false);
  EXPECT_EQ(listener.interstitialClosed, 1);
  EXPECT_FALSE(MyAds::_isShowingAds);
  EXPECT_EQ(
      w.LogLinesStartingWith("[MyAds] OnAds"),
      (std::vector<std::string>{"[MyAds] OnAdsRewardedClosed", "[MyAds] OnAdsInterstitialClosed"}));
}

// The instance slot refuses a second facade only while the first one lives. Once that is
// destroyed, the next facade takes the slot.
TEST_F(Ads, NewFacadeReplacesADestroyedInstance) {
  MyAds& first = AddFacade();
  w.world->Destroy(first.object());
  w.Run(0.1);
  MyAds& second = AddFacade();
  EXPECT_EQ(MyAds::Instance.get(), &second);
}

}  // namespace
