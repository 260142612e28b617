// The timed bidding of the auction screen: bid buttons every half second, the countdown, the
// sale by tap after the flight, the automatic sale and its price, and the price range.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/particle_effect.h"
#include "tests/game/auction/auction_world.h"

namespace {

using test::AuctionWorld;

constexpr int kBids = 9;                          // bid buttons of the auction screen
// With nine buttons this is 0.5 + 4.5 = 5 seconds: the last button appears at 4.5 and the sale
// follows half a second later.
constexpr float kAutoSale = 0.5f + 0.5f * kBids;  // [Units: s] after the start
constexpr float kFrame = 1.0f / 60.0f;

// Takes the index used for `prices`, which starts at 0, while the button names start at 1: Bid(0)
// is "Bids/Bid1".
std::string Bid(int i) {
  return "Bids/Bid" + std::to_string(i + 1);
}

bool Contains(const std::vector<int32_t>& v, int32_t x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// An auction with two lots on offer, the first on show.
struct Bidding : AuctionWorld {
  // The first lot comes on show 0.2 seconds after opening, so a quarter of a second leaves it
  // ready for the start button.
  Bidding() : AuctionWorld({"Television", "Painting"}) {
    Open();
    Run(0.25);
  }
  // Presses the start button; the time of that frame.
  float Start() {
    Press("StartButton");
    return now();
  }
  bool Sold() const { return Active("SoldBanner"); }
  // Skips the ten characters of "SOLD FOR: ", so "SOLD FOR: 420" gives 420. std::stoi throws when
  // no number follows, so call this once the lot is sold.
  int32_t SoldPrice() const { return std::stoi(Text("SoldBanner/txtSold").substr(10)); }
  bool ConfettiPlaying() const {
    return Part("Confetti").GetComponent<engine::ParticleEffect>()->isPlaying();
  }
};

TEST(AuctionBidding, ButtonsAppearEveryHalfSecondAndWithoutATapTheLotGoesAtAShownPrice) {
  Bidding w;
  const float t0 = w.Start();
  EXPECT_FALSE(w.Active("CloseButton"));
  EXPECT_FALSE(w.carousel().SwipeEnabled);
  // -1 marks a button not seen yet, so that the first frame it is active is the one recorded.
  std::vector<float> appeared(kBids, -1.0f);
  std::vector<std::pair<float, std::string>> countdown;
  float soldAt = -1.0f;
  // Reads the state before running the next frame, so the frame of the start press counts as t =
  // 0. The limit of 6 seconds ends the loop if no sale comes.
  while (w.now() - t0 < 6.0f && soldAt < 0.0f) {
    const float t = w.now() - t0;
    for (int i = 0; i < kBids; ++i)
      if (appeared[i] < 0.0f && w.Active(Bid(i))) appeared[i] = t;
    // A hidden timer counts as an empty label. Storing just the changes leaves one entry per label
    // with the time it first showed: "5" at 0, "4" at 1, and so on to "" at 5.
    const std::string label = w.Active("Timer") ? w.Text("Timer") : "";
    if (countdown.empty() || countdown.back().second != label) countdown.emplace_back(t, label);
    if (w.Sold()) soldAt = t;
    w.Frames(1);
  }
  for (int i = 0; i < kBids; ++i)
    EXPECT_NEAR(appeared[i], 0.5f * static_cast<float>(i + 1), 1e-3f) << Bid(i);
  const std::vector<std::string> labels = {"5", "4", "3", "2", "1", ""};
  ASSERT_EQ(countdown.size(), labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(countdown[i].second, labels[i]);
    EXPECT_NEAR(countdown[i].first, static_cast<float>(i), 1e-3f) << labels[i];
  }

  EXPECT_NEAR(soldAt, kAutoSale, 1e-3f);
  // Nobody tapped, so the exact price is not known in advance, but it has to be one that a button
  // carried.
  EXPECT_TRUE(Contains(w.bidding().prices, w.SoldPrice()));
  for (int i = 0; i < kBids; ++i) EXPECT_FALSE(w.Active(Bid(i)));
  EXPECT_TRUE(w.Active("CloseButton"));
  EXPECT_FALSE(w.ConfettiPlaying());
  EXPECT_EQ(w.PlayedClips(), std::vector<std::string>{"collect_item_07"});
  // The default of -1 tells a stored 0, meaning sold, from a key that is absent.
  EXPECT_EQ(w.settings.GetInt("Television", -1), 0);
  w.Run(3.0);
  EXPECT_EQ(w.Shown(), "Painting");
  EXPECT_TRUE(w.carousel().SwipeEnabled);
}

TEST(AuctionBidding, ATappedButtonFliesToTheMiddleGrowingAndSellsAtItsPrice) {
  Bidding w;
  const float t0 = w.Start();
  // After one second the buttons Bid1 and Bid2 are up, so index 1 can be tapped below.
  w.Run(1.0);
  w.Swipe(-200.0f);  // no browsing during the bidding
  EXPECT_EQ(w.Shown(), "Television");
  const int32_t price = w.bidding().prices[1];
  EXPECT_EQ(w.Text(Bid(1) + "/Price"), std::to_string(price));
  const glm::vec3 start = w.Part(Bid(1)).transform().position();

  w.Press(Bid(1));
  const float tapped = w.now();
  ASSERT_TRUE(w.RunUntil([&] { return w.Sold(); }));
  // The flight lasts 0.6 seconds; two frames of slack cover the frame steps at its start and end.
  EXPECT_NEAR(w.now() - tapped, 0.6f, 2.0f * kFrame);
  EXPECT_LT(w.now() - t0, kAutoSale);
  EXPECT_EQ(w.SoldPrice(), price);
  EXPECT_EQ(game::auction::SellObject::_price, price);
  // The reference is used again after the sale, when the button is hidden but still part of the
  // screen.
  engine::Transform& flown = w.Part(Bid(1)).transform();
  EXPECT_EQ(glm::vec2(flown.localPosition()), glm::vec2(0.0f));
  EXPECT_GT(flown.localScale().x, 15.0f);  // half its size more every frame
  EXPECT_FALSE(w.Active("Timer"));
  EXPECT_TRUE(w.ConfettiPlaying());
  for (int i = 0; i < kBids; ++i) EXPECT_FALSE(w.Active(Bid(i)));
  EXPECT_EQ(w.PlayedClips(), std::vector<std::string>{"collect_item_07"});

  // The next bidding puts the button back where it started; its size stays.
  w.Run(3.1);
  const float grown = flown.localScale().x;
  // The sale banner has ended by now, so this press starts a bidding for the next lot. The
  // position must be the one read before the tap, while the scale keeps its grown value.
  w.Start();
  EXPECT_EQ(flown.position(), start);
  EXPECT_EQ(flown.localScale().x, grown);
}

TEST(AuctionBidding, ATapInTheLastFlightTimeLosesToTheAutomaticSale) {
  struct Case {
    float before;  // [Units: s] before the automatic sale
    bool tapWins;
  };
  // A flight takes 0.6 seconds, so a tap 0.7 before the automatic sale lands 0.1 ahead of it and
  // wins, while a tap 0.5 before it would land 0.1 too late.
  for (const Case c : {Case{0.7f, true}, Case{0.5f, false}, Case{0.1f, false}}) {
    SCOPED_TRACE(c.before);
    Bidding w;
    const float t0 = w.Start();
    // Half a frame of tolerance picks the frame nearest to the wanted time, even when the summed
    // frame times fall slightly short of it.
    ASSERT_TRUE(w.RunUntil([&] { return w.now() - t0 >= kAutoSale - c.before - kFrame / 2; }));
    const int32_t tappedPrice = w.bidding().prices[0];
    w.Press(Bid(0));
    ASSERT_TRUE(w.RunUntil([&] { return w.Sold(); }));
    const float soldAt = w.now() - t0;
    EXPECT_EQ(w.ConfettiPlaying(), c.tapWins);
    if (c.tapWins) {
      EXPECT_LT(soldAt, kAutoSale);
      EXPECT_EQ(w.SoldPrice(), tappedPrice);
    } else {
      EXPECT_NEAR(soldAt, kAutoSale, 1e-3f);
      EXPECT_TRUE(Contains(w.bidding().prices, w.SoldPrice()));
    }
    w.Run(1.0);  // the losing flight never ends: one sale only
    // A sale plays one clip, so the number of clips is the number of sales.
    EXPECT_EQ(w.PlayedClips().size(), 1u);
  }
}

// Two buttons tapped one after the other: the first flight to end sells the lot and hides every
// button, which ends the other flight.
TEST(AuctionBidding, OfTwoTappedButtonsTheFirstFlightToEndSells) {
  Bidding w;
  const float t0 = w.Start();
  ASSERT_TRUE(w.RunUntil([&] { return w.Active(Bid(2)); }));
  const int32_t first = w.bidding().prices[1];
  const int32_t second = w.bidding().prices[2];
  w.Press(Bid(1));
  // The gap of five frames, about 0.08 seconds, makes the flights end at different times.
  w.Frames(5);
  w.Press(Bid(2));
  EXPECT_EQ(game::auction::SellObject::_price, second) << "the last tapped price";
  ASSERT_TRUE(w.RunUntil([&] { return w.Sold(); }));
  EXPECT_LT(w.now() - t0, kAutoSale);
  // The static price already holds the second tap's value, so the banner must take the price
  // carried by the flight that ended first.
  EXPECT_EQ(w.SoldPrice(), first);
  w.Run(1.0);
  EXPECT_EQ(w.PlayedClips(), std::vector<std::string>{"collect_item_07"}) << "one sale only";
  EXPECT_EQ(w.SoldPrice(), first);
}

TEST(AuctionBidding, PricesRunFromTheMinimumUpToButExcludingTheMaximum) {
  struct Case {
    int32_t min, max, lowest, highest;
  };
  // An empty range, 300 to 300, still gives its minimum, and 100 to 101 leaves 100 as the sole
  // price.
  for (const Case c :
       {Case{100, 200, 100, 199}, Case{300, 300, 300, 300}, Case{100, 101, 100, 100}}) {
    SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
    Bidding w;
    w.bidding().minPrice = c.min;
    w.bidding().MaxPrice = c.max;
    // Both start just outside the range on the far side, so the first price replaces them.
    int32_t lowest = c.max + 1, highest = c.min - 1;
    // 300 rounds of nine prices make 2700 draws over at most 100 values, enough for both ends of
    // the range to turn up if the draws are evenly spread.
    for (int round = 0; round < 300; ++round) {
      w.bidding().ReloadMG();
      ASSERT_EQ(w.bidding().prices.size(), static_cast<std::size_t>(kBids));
      for (int i = 0; i < kBids; ++i) {
        const int32_t p = w.bidding().prices[i];
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
        ASSERT_EQ(w.Text(Bid(i) + "/Price"), std::to_string(p));
      }
    }
    EXPECT_EQ(lowest, c.lowest);
    EXPECT_EQ(highest, c.highest);
  }
}

TEST(AuctionBidding, PressingStartAgainStartsTheBiddingOverWithNewPrices) {
  Bidding w;
  const float t0 = w.Start();
  w.Run(2.0);
  const std::vector<int32_t> first = w.bidding().prices;
  const float t1 = w.Start();
  // Compares the whole list, so a few prices that happen to repeat do not matter.
  EXPECT_NE(w.bidding().prices, first);
  ASSERT_TRUE(w.RunUntil([&] { return w.Sold(); }));
  // The sale is timed from the second press. Had the first countdown kept running, it would have
  // sold about 3 seconds after t1 rather than 5.
  EXPECT_NEAR(w.now() - t1, kAutoSale, 1e-3f);
  EXPECT_GT(w.now() - t0, kAutoSale + 1.9f);
}

TEST(AuctionBidding, WithoutBidButtonsTheAutomaticSaleSellsNothing) {
  AuctionWorld w({"Television"});
  // Open clones the screen, and its set-up runs in the next frame, so the buttons must go before
  // any frame is run. The loop walks a copy of the child list because detaching a child changes
  // the original.
  w.Open();
  // Take the buttons away before the bidding collects them.
  for (engine::Transform* bid :
       std::vector<engine::Transform*>(w.Part("Bids").transform().children()))
    bid->SetParent(nullptr);
  w.Run(0.25);
  w.Press("StartButton");
  w.Run(1.0);
  EXPECT_TRUE(w.bidding().prices.empty());
  EXPECT_FALSE(w.Active("SoldBanner"));
  EXPECT_EQ(w.settings.GetInt("Television"), 1);
  // Start hides the close button, so seeing it again shows that the bidding has ended, here
  // without a sale: the lot stays stored as 1.
  EXPECT_TRUE(w.Active("CloseButton"));
  EXPECT_TRUE(w.Active("StartButton"));
}

}  // namespace
