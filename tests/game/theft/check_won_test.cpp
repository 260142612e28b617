/*
 * Plays the burglar's trips to and from the getaway car and checks how entries are counted, how a
 * carried item is delivered, how hiding calms the house and how a win unfolds. He starts inside
 * the car's volume, so each test moves him out before a return can count. Steal and LeaveCar set
 * up the situation, BackToCar triggers it, and the results are read from sounds, log lines and
 * active flags. Delays are measured from the moment the car's sound is recorded.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/haptics.h"
#include "engine/render/particle_effect.h"
#include "game/residents/npc_dog.h"
#include "tests/support/getaway_scene.h"

namespace {

using game::core::Global;
using test::GetawayScene;
using test::Loot;

// The count is 1 at the start, yet no car sound has been played, so the count alone does not mean
// an arrival. Only the second entry, after the count has gone back to 0, plays the door.
TEST(GetawayCar, CountsAnArrivalOnlyAfterTheBurglarHasLeft) {
  for (int scene : {1, 2}) {
    SCOPED_TRACE(scene);
    GetawayScene s(scene, {{"Cup", 10}}, R"({"name": "playerPart", "components": [
                     {"type": "ParticleEffect", "loop": true, "playOnAwake": true}]})");
    auto& trail = s.Get<engine::ParticleEffect>("playerPart");
    // He starts inside: that entry only hides the arrow.
    EXPECT_TRUE(trail.isPlaying());
    EXPECT_EQ(s.car().count, 1);
    EXPECT_FALSE(s.arrow().activeSelf());
    EXPECT_EQ(s.PlaysOf("Car Door (4)") + s.PlaysOf("car_goOn"), 0);

    s.LeaveCar();
    EXPECT_EQ(s.car().count, 0);
    EXPECT_EQ(s.arrow().activeSelf(), scene == 1) << "shown on leaving only in scene 1";
    EXPECT_FALSE(trail.isPlaying());
    s.BackToCar();
    s.Steps(4);
    EXPECT_EQ(s.car().count, 1);
    EXPECT_FALSE(s.arrow().activeSelf());
    EXPECT_EQ(s.PlaysOf("Car Door (4)"), 1);
  }
}

// The loot fields are name, x, large and z, so the cup lies at x 0, z 10, matching the later
// Steal(0, 10, false). Two large items need two deliveries, with the small cup taken between them.
TEST(GetawayCar, DeliveryShowsTheTwinOfTheCarriedItemAndWinsWithTheLast) {
  GetawayScene s(1, {{"Vase", 10, true}, {"Cup", 0, false, 10}, {"Lamp", -10, true}});
  engine::SceneObject& vase = s.Find("HiddenObject/Vase");
  s.LeaveCar();
  s.Steal(10, 0, true);
  ASSERT_TRUE(Global::gruz);
  ASSERT_TRUE(s.screen("GetItToTheCar").activeSelf());
  ASSERT_EQ(s.list().nextObject.get(), &vase);

  s.BackToCar();
  s.Steps(4);
  EXPECT_FALSE(Global::gruz);
  EXPECT_FALSE(vase.activeSelf());
  // The delivered vase is not moved into the car: it stays under the burglar's carrying node,
  // switched off, and the car's own object of the same name is switched on.
  EXPECT_EQ(&vase.transform().parent()->object(), &s.Find("Burglar/Model/UO_parent"));
  EXPECT_TRUE(s.Find("Car_01/Vase").activeSelf());
  EXPECT_FALSE(s.Find("Car_01").transform().Find("Lamp")->object().activeSelf());
  EXPECT_FALSE(s.screen("GetItToTheCar").activeSelf());
  EXPECT_EQ(s.list().nextObject.get(), &s.Find("HiddenObject/Cup"));
  EXPECT_EQ(s.PlaysOf("car_goOn") + s.PlaysOf("Car Door (4)"), 0) << "loot is left: no win";
  EXPECT_TRUE(s.burglar().activeSelf());

  s.LeaveCar();
  s.Steal(0, 10, false);
  s.Steal(-10, 0, true);
  // The counter falls when an item is taken, not when it is delivered, so it is already 0 while
  // the lamp is on his back. The entry that follows must therefore do both jobs.
  ASSERT_EQ(s.logic().HidenObject, 0);
  s.BackToCar();
  s.Steps(4);
  EXPECT_TRUE(s.Find("Car_01").transform().Find("Lamp")->object().activeSelf());
  EXPECT_FALSE(s.Find("Burglar/Model/UO_parent").transform().Find("Lamp")->object().activeSelf());
  EXPECT_EQ(s.PlaysOf("car_goOn"), 1) << "delivery and win in the same entry";
}

// With the cup still in the house the entry is a hiding place, not a win. All three pursuers are
// set running by hand first, so the cleared flags at the end mean something.
TEST(GetawayCar, HidingWithLootLeftCalmsTheHouseAfterTwelveHundredths) {
  GetawayScene s(1, {{"Cup", 10}},
                 test::ResidentAt("Mum", {20, 0, 20}) + ", " +
                     test::ResidentAt("Dad", {-20, 0, 20}) +
                     R"(, {"name": "Dog", "transform": {"position": [30, 0, -30]},
                        "components": [{"type": "NpcDog"}]})");
  s.LeaveCar();
  s.resident("Mum").RunAfterPlayerCallDog();
  s.resident("Dad").RunAfterPlayerCallDog();
  auto& dog = s.Get<game::residents::NpcDog>("Dog");
  dog.run = true;

  s.BackToCar();
  const double t0 = s.WaitForPlay("Car Door (4)");
  EXPECT_TRUE(s.carClips().IsPlaying("new_car_DoorOpen"));
  EXPECT_TRUE(s.burglar().activeSelf());
  // Polling at half a physics step lets the delay be checked to within a millisecond; plain Steps
  // would be too coarse.
  ASSERT_TRUE(s.RunUntil([&] { return !s.burglar().activeSelf(); }, 1.0, test::kHalfPhysicsStep));
  EXPECT_NEAR(s.Now() - t0, 0.12, 1e-3);
  // Stays false while he has not left since hiding, and turns true again on leaving. This is what
  // stops a second hiding when he is shown inside the volume.
  EXPECT_FALSE(s.car().ExitCollider);
  EXPECT_FALSE(s.resident("Mum").run);
  EXPECT_FALSE(s.resident("Dad").run);
  EXPECT_EQ(s.LogCount("GO AWAY BOT"), 2);
  EXPECT_FALSE(dog.run);

  // The next drag shows him again inside the volume: nothing until he has left it.
  s.burglar().SetActive(true);
  // Ten steps are more than the four that are enough for a real entry, so the unchanged sound
  // count is not just a matter of waiting too briefly.
  s.Steps(10);
  EXPECT_EQ(s.car().count, 1);
  EXPECT_EQ(s.PlaysOf("Car Door (4)"), 1);
  EXPECT_TRUE(s.burglar().activeSelf());
  s.LeaveCar();
  EXPECT_TRUE(s.car().ExitCollider);
  s.BackToCar();
  s.Steps(4);
  EXPECT_EQ(s.PlaysOf("Car Door (4)"), 2);
}

struct WinCase {
  const char* label;
  std::vector<Loot> loot;
};

class Win : public testing::TestWithParam<WinCase> {};

// Both times count from the departure sound: he vanishes at 0.15 s, and the screen follows 2.00 s
// later, at 2.15 s. Success haptics and the "won" line belong to the first moment, the collect
// sound and the analytics line to the second.
TEST_P(Win, CarLeavesAtOnceBurglarVanishesAtFifteenHundredthsScreenAtTwoFifteen) {
  GetawayScene s(2, GetParam().loot);
  s.LeaveCar();
  // With no loot this loop does nothing and the counter is 0 from the start, so the first return
  // wins.
  for (const Loot& l : GetParam().loot) s.Steal(l.x, l.z, l.large);
  ASSERT_EQ(s.logic().HidenObject, 0);

  s.BackToCar();
  const double t0 = s.WaitForPlay("car_goOn");
  EXPECT_TRUE(s.carClips().IsPlaying("new_car_goOn"));
  EXPECT_FALSE(s.world->FindObject("QJAMLC_Canvas"));
  EXPECT_FALSE(s.arrow().activeSelf());
  EXPECT_TRUE(s.burglar().activeSelf());

  ASSERT_TRUE(s.RunUntil([&] { return !s.burglar().activeSelf(); }, 1.0, test::kHalfPhysicsStep));
  EXPECT_NEAR(s.Now() - t0, 0.15, 1e-3);
  EXPECT_TRUE(s.Logged("won"));
  EXPECT_EQ(s.haptics.played().back(), engine::HapticPreset::Success);
  EXPECT_EQ(s.PlaysOf("happy_collect_item_10"), 0);
  EXPECT_EQ(s.LogCount("Analytics - LevelWin"), 0);

  ASSERT_TRUE(
      s.RunUntil([&] { return s.screen("Won").activeSelf(); }, 3.0, test::kHalfPhysicsStep));
  EXPECT_NEAR(s.Now() - t0, 2.15, 1e-3);
  EXPECT_EQ(s.PlaysOf("happy_collect_item_10"), 1);
  const auto wins = s.LogLinesStartingWith("Analytics - LevelWin");
  ASSERT_EQ(wins.size(), 1u);
  // The closing space makes the score exactly 0, so a value such as 0.5 would not match.
  EXPECT_NE(wins[0].find(" score: 0 "), std::string::npos) << wins[0];
  EXPECT_FALSE(s.arrow().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    GetawayCar, Win,
    testing::Values(WinCase{"NoLootInTheLevel", {}},
                    WinCase{"AfterTheLastSmallItem", {{"Cup", 10}}},
                    WinCase{"WithTheLastLargeItem", {{"Cup", 10}, {"Vase", -10, true}}}),
    [](const testing::TestParamInfo<WinCase>& param_info) { return param_info.param.label; });

}  // namespace
