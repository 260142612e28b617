// The auction's lot carousel: which lots are offered, browsing by swipes, and what a sale does
// to the lot on show and to the stored settings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/global.h"
#include "tests/game/auction/auction_world.h"

namespace {

using test::AuctionWorld;

TEST(LotCarousel, OffersOnlyLotsStoredAsStolenAndShowsTheFirstAfterAFifthOfASecond) {
  AuctionWorld w({"Guitar", "Safe"});
  // The world stores 1 for the names it is given. These two keys hold other values, and their lots
  // must stay hidden.
  w.settings.SetInt("Television", 0);  // sold
  w.settings.SetInt("Piano", 2);       // not the stolen value
  w.Open();
  // The times lie on both sides of the 0.2 second delay: nothing is on show at 0.15, and the first
  // lot is there at 0.2.
  w.Run(0.15);
  EXPECT_EQ(w.Shown(), "");
  EXPECT_FALSE(w.carousel().objectList);
  w.Run(0.05);
  EXPECT_EQ(w.Shown(), "Guitar");
  EXPECT_EQ(w.carousel().objects.size(), 2u);
  EXPECT_FALSE(w.Active("Lots/Television"));
  EXPECT_FALSE(w.Active("Lots/Piano"));
  // The name of the lot on show is also published in a global, which has to follow the carousel.
  EXPECT_EQ(game::core::Global::UO_name, "Guitar");
  EXPECT_EQ(glm::vec2(w.Part("Lots/Guitar").transform().position()), AuctionWorld::kCentre);
  EXPECT_TRUE(w.Active("StartButton"));
  EXPECT_FALSE(w.Active("NoLots"));
}

TEST(LotCarousel, SwipesBrowseAndWrapRoundBothEnds) {
  struct Case {
    std::vector<float> swipes;  // sideways finger movement of each swipe, in pixels
    std::string shown;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {{0.0f}, "Television", {}},  // a tap is no swipe
      {{-300.0f}, "Painting", {"GO LEFT"}},
      {{-1.0f}, "Painting", {"GO LEFT"}},  // no minimum distance
      {{250.0f}, "Guitar", {"GO RiGHT"}},  // right from the first shows the last
      {{-300.0f, -300.0f, -300.0f}, "Television", {"GO LEFT", "GO LEFT", "GO LEFT"}},
      {{-300.0f, 300.0f}, "Television", {"GO LEFT", "GO RiGHT"}},
  };
  // A world per case, so the index and the log start afresh. The carousel's name, its object and
  // the visible lot are compared separately because they have to change together.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.swipes));
    AuctionWorld w({"Television", "Painting", "Guitar"});
    w.Open();
    w.Run(0.25);
    for (float dx : c.swipes) w.Swipe(dx);
    EXPECT_EQ(w.Shown(), c.shown);
    EXPECT_EQ(w.carousel().ObjectName, c.shown);
    EXPECT_EQ(w.carousel().objectList->name(), c.shown);
    EXPECT_EQ(glm::vec2(w.Part("Lots/" + c.shown).transform().position()), AuctionWorld::kCentre);
    EXPECT_EQ(w.LogLinesStartingWith("GO "), c.log);
  }
}

TEST(LotCarousel, TheLotFollowsTheFingerAndTheSwipedAwayLotStaysWhereItWasLeft) {
  AuctionWorld w({"Television", "Painting"});
  w.Open();
  w.Run(0.25);
  w.Pointer(engine::PointerKind::Down, {600.0f, 400.0f});
  // The finger moves by 480 - 600 = -120 sideways and 300 upwards. The lot takes over the sideways
  // part alone, from 540 to 420.
  w.Pointer(engine::PointerKind::Move, {480.0f, 700.0f});
  EXPECT_EQ(glm::vec2(w.Part("Lots/Television").transform().position()),
            glm::vec2(540.0f - 120.0f, 960.0f));  // sideways only, level with the centre
  w.Pointer(engine::PointerKind::Up, {480.0f, 700.0f});
  EXPECT_EQ(w.Shown(), "Painting");
  EXPECT_EQ(glm::vec2(w.Part("Lots/Television").transform().position()), glm::vec2(420.0f, 960.0f));
  w.Run(0.25);  // the lot on show grows to full size, the other shrinks away
  EXPECT_EQ(w.Part("Lots/Painting").transform().localScale(), glm::vec3(1.0f));
  // The shrinking works on x and y; z stays 1.
  EXPECT_EQ(w.Part("Lots/Television").transform().localScale(), glm::vec3(0.0f, 0.0f, 1.0f));
}

TEST(LotCarousel, ASaleShowsTheLotAfterTheSoldOneInTheShortenedList) {
  struct Case {
    std::vector<std::string> stolen;
    int swipesLeft;  // before the sale
    std::string sold;
    std::string next;  // "" for the empty state
  };
  // The sold lot leaves the list first, then the index moves on by one. Selling Television at
  // index 0 leaves Painting and Guitar, and index 1 is Guitar, so Painting is skipped. Selling
  // Guitar at index 2 leaves two lots, and index 3 is past the end, so it goes back to 0,
  // Television; a remainder of 3 by 2 would have given Painting.
  const Case cases[] = {
      {{"Television", "Painting", "Guitar"}, 0, "Television", "Guitar"},
      {{"Television", "Painting"}, 1, "Painting", "Television"},
      {{"Television", "Painting", "Guitar"}, 2, "Guitar", "Television"},
      {{"Sofa"}, 0, "Sofa", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sold);
    AuctionWorld w(c.stolen);
    w.Open();
    w.Run(0.25);
    for (int i = 0; i < c.swipesLeft; ++i) w.Swipe(-200.0f);
    ASSERT_EQ(w.Shown(), c.sold);

    // Calls the sale directly with a fixed price, so that its timing can be checked without a
    // bidding.
    w.carousel().ListNextObject(420);
    // The sale is stored at once, the banner is up and the lot has gone.
    EXPECT_EQ(w.settings.GetInt(c.sold, -1), 0);
    EXPECT_TRUE(w.Active("SoldBanner"));
    EXPECT_EQ(w.Text("SoldBanner/txtSold"), "SOLD FOR: 420");
    EXPECT_FALSE(w.Part("SoldBanner").GetComponent<engine::Button>()->isEnabled());
    EXPECT_FALSE(w.Active("Lots/" + c.sold));
    // The start button is still there 0.05 seconds after the sale and has gone by 0.12.
    w.Run(0.05);
    EXPECT_TRUE(w.Active("StartButton"));
    w.Run(0.07);
    EXPECT_FALSE(w.Active("StartButton"));
    // This makes 2.92 seconds since the sale, just before the banner's end at 3; the next 0.1 goes
    // past it.
    w.Run(2.8);
    EXPECT_TRUE(w.Active("SoldBanner"));
    EXPECT_EQ(w.Shown(), "");

    w.Run(0.1);
    EXPECT_FALSE(w.Active("SoldBanner"));
    EXPECT_TRUE(w.Part("SoldBanner").GetComponent<engine::Button>()->isEnabled());
    EXPECT_TRUE(w.Active("CloseButton"));
    EXPECT_EQ(w.Shown(), c.next);
    EXPECT_EQ(w.Active("StartButton"), !c.next.empty());
    EXPECT_EQ(w.Active("NoLots"), c.next.empty());
    if (!c.next.empty()) {
      EXPECT_TRUE(w.carousel().SwipeEnabled);
      EXPECT_EQ(w.carousel().objectList->name(), c.next);
      EXPECT_EQ(game::core::Global::UO_name, c.next);
    }
  }
}

// A lot index the scene left negative is never read: the lot after the sale is the first.
TEST(LotCarousel, ASaleWithANegativeIndexShowsTheFirstLot) {
  AuctionWorld w({"Television", "Painting", "Guitar"});
  w.Open();
  w.Run(0.25);
  // Television is still the lot on show and is the one sold. Moving on from -5 gives -4, which has
  // to end up as 0, the first of the two lots left.
  w.carousel().objectNum = -5;
  w.carousel().ListNextObject(300);
  w.Run(3.1);
  EXPECT_EQ(w.Shown(), "Painting");
  EXPECT_EQ(w.carousel().objectNum, 0);
}

TEST(LotCarousel, ASaleIsKeptWhenTheScreenClosesDuringTheBannerAndAStolenAgainLotReturns) {
  AuctionWorld w({"Television", "Painting"});
  w.Open();
  w.Run(0.25);
  w.carousel().ListNextObject(150);
  // Stops one second into the banner, so the screen closes before the carousel has moved on to the
  // next lot.
  w.Run(1.0);
  w.Press("CloseButton");
  w.Frames(1);
  // The screen must really be gone, since the next Open has to build a new one from the stored
  // settings.
  ASSERT_EQ(w.screen(), nullptr);
  EXPECT_EQ(w.settings.GetInt("Television", -1), 0);

  w.Open();
  w.Run(0.25);
  EXPECT_EQ(w.Shown(), "Painting");
  EXPECT_EQ(w.carousel().objects.size(), 1u);
  w.Press("CloseButton");
  w.Frames(1);

  // The offer is read from the settings on opening, so setting the value back to 1 is enough to
  // bring the lot back, in its old place at the front.
  w.settings.SetInt("Television", 1);  // stolen again in a later level
  w.Open();
  w.Run(0.25);
  EXPECT_EQ(w.Shown(), "Television");
  EXPECT_EQ(w.carousel().objects.size(), 2u);
}

TEST(LotCarousel, NothingIsSoldOrBrowsedWhileNoLotIsOnShow) {
  {
    SCOPED_TRACE("before the first lot is on show");
    AuctionWorld w({"Television", "Painting"});
    w.Open();
    // Two frames run the set-up but stay well short of the 0.2 seconds after which a lot is on
    // show.
    w.Frames(2);
    w.carousel().ListNextObject(100);
    w.Swipe(-200.0f);
    EXPECT_EQ(w.settings.GetInt("Television"), 1);
    EXPECT_FALSE(w.Active("SoldBanner"));
    EXPECT_TRUE(w.LogLinesStartingWith("GO ").empty());
    // The finger goes down about 0.1 seconds after opening and stays down while the first lot
    // appears. The release 200 pixels to the left would be a swipe had the press come later.
    w.Pointer(engine::PointerKind::Down, AuctionWorld::kCentre);
    w.Run(0.2);
    EXPECT_EQ(w.Shown(), "Television");
    w.Pointer(engine::PointerKind::Up, AuctionWorld::kCentre - glm::vec2(200.0f, 0.0f));
    EXPECT_EQ(w.Shown(), "Television");  // its press came before the lot was on show
    EXPECT_TRUE(w.LogLinesStartingWith("GO ").empty());
  }
  {
    SCOPED_TRACE("while the banner of a sale is up");
    AuctionWorld w({"Television", "Painting", "Guitar"});
    w.Open();
    w.Run(0.25);
    w.carousel().ListNextObject(100);
    w.Run(1.0);
    // A second sale during the banner must change nothing: the text keeps the first price and
    // Painting stays stored as stolen.
    w.carousel().ListNextObject(200);
    EXPECT_EQ(w.Text("SoldBanner/txtSold"), "SOLD FOR: 100");
    // Together with the second already run, this passes the 3 second banner.
    w.Run(2.1);
    EXPECT_EQ(w.Shown(), "Guitar");  // moved on by one lot only
    EXPECT_EQ(w.settings.GetInt("Painting"), 1);
  }
  {
    SCOPED_TRACE("an empty screen");
    AuctionWorld w(std::vector<std::string>{});
    w.Open();
    w.Run(0.25);
    EXPECT_TRUE(w.Active("NoLots"));
    EXPECT_FALSE(w.Active("StartButton"));
    // With an empty list there is no lot to sell or to move, so both calls must leave the screen
    // as it is.
    w.carousel().ListNextObject(100);
    w.Swipe(-200.0f);
    EXPECT_FALSE(w.Active("SoldBanner"));
    EXPECT_EQ(w.Shown(), "");
    EXPECT_TRUE(w.LogLinesStartingWith("GO ").empty());
  }
}

}  // namespace
