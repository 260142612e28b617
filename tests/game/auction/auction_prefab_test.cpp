// The auction screen resource against the shared list of large loot: one lot per large item of
// the levels, under the item's name, and a screen that opens and runs a bidding cleanly.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/core/stored_keys.h"
#include "tests/game/auction/auction_world.h"

namespace {

// Lists the names level by level in file order, keeping duplicates. A file that can't be read or a
// missing key throws, which fails the test instead of giving an empty list.
std::vector<std::string> LargeLootOfAllLevels() {
  std::ifstream in(std::string(BURGLAR_CONTENT_DIR) + "/large_loot.json");
  const nlohmann::json list = nlohmann::json::parse(in);
  std::vector<std::string> names;
  for (const auto& level : list.at("levels"))
    for (const auto& name : level.at("largeLoot")) names.push_back(name.get<std::string>());
  return names;
}

TEST(AuctionPrefab, HoldsOneLotPerLargeLootItemInLevelOrder) {
  const std::vector<std::string> loot = LargeLootOfAllLevels();
  // Pins the count, so that a list cut short can't pass by matching an equally short screen.
  ASSERT_EQ(loot.size(), 11u);
  test::AuctionWorld w(loot);
  w.Open();
  std::vector<std::string> lots;
  for (engine::Transform* lot : w.Part("Lots").transform().children()) {
    lots.push_back(lot->object().name());
    // A lot's name is also its key in the stored settings, so it must not clash with a key
    // reserved for something else.
    EXPECT_FALSE(game::core::IsReservedStoredKey(lot->object().name()));
    EXPECT_EQ(lot->object().transform().Find("Name")->object().GetComponent<engine::Text>()->text,
              lot->object().name());
  }
  EXPECT_EQ(lots, loot);
  w.Run(0.25);
  EXPECT_EQ(w.Shown(), loot.front());
  EXPECT_EQ(w.carousel().objects.size(), loot.size());
}

TEST(AuctionPrefab, OpensAndSellsWithoutWarnings) {
  test::AuctionWorld w({"Painting"});
  EXPECT_TRUE(
      w.world->CheckFile(std::string(BURGLAR_CONTENT_DIR) + "/resources/prefabs/auction.json"));
  w.Open();
  w.Run(0.25);
  w.Press("StartButton");
  // Bid1 appears half a second after the start, so it can be tapped by now.
  w.Run(1.0);
  w.Press("Bids/Bid1");
  // Covers the 0.6 second flight and the 3 second banner, after which the sole lot is gone and the
  // empty state shows.
  w.Run(4.0);
  EXPECT_TRUE(w.Active("NoLots"));
  EXPECT_EQ(w.settings.GetInt("Painting", -1), 0);
  // Comparing with an empty list prints the warnings themselves when the check fails.
  EXPECT_EQ(w.diagnostics.warnings, std::vector<std::string>{});
}

}  // namespace
