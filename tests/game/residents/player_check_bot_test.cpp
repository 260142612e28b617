#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/platform/haptics.h"
#include "game/residents/state_detection.h"
#include "tests/support/getaway_scene.h"

namespace {

using game::core::Global;
using test::GetawayScene;

constexpr const char* kGrunt = "GRUNT_Male_B_Hurt_Medium_01_mono";
constexpr glm::vec3 kBurglarAt{0.0f, 0.0f, -6.0f};  // where LeaveCar puts him
constexpr glm::vec3 kFarAway{30.0f, 0.0f, 30.0f};

struct CatchScene : GetawayScene {
  explicit CatchScene(const std::vector<test::Loot>& loot = {{"Cup", 10}})
      : GetawayScene(
            2, loot,
            test::ResidentAt("Mum", {0, 0, -10}) + ", " + test::ResidentAt("Dad", kFarAway)) {
    LeaveCar();
  }
  // The resident's "bot" collider reaches the burglar's catch volume, or leaves it.
  void Touch(const std::string& resident) {
    Find(resident).transform().SetPosition(kBurglarAt);
    Steps(4);
  }
  void Untouch(const std::string& resident) {
    Find(resident).transform().SetPosition(kFarAway);
    Steps(4);
  }
  engine::AnimationController& anim(const std::string& path) const {
    return Get<engine::AnimationController>(path);
  }
  std::vector<std::string> Failures() const {
    return LogLinesStartingWith("Analytics - LevelFailed");
  }
  bool LosingScreen() const { return screen("Lost").activeSelf(); }
};

TEST(Catch, StopsTheResidentDropsTheBurglarAndShowsTheLosingScreenTwoSecondsLater) {
  CatchScene s;
  s.resident("Mum").RunAfterPlayer();
  s.Find("Mum").transform().SetPosition(kBurglarAt);
  const double t0 = s.WaitForPlay(kGrunt);

  EXPECT_EQ(s.Find("Mum/Bot").tag(), "Untagged");
  EXPECT_EQ(s.resident("Mum").targetNow.get(), &s.Find("Burglar/Catch"));
  EXPECT_TRUE(s.resident("Mum").run) << "a chasing resident keeps chasing";
  EXPECT_TRUE(s.anim("Mum").GetBool("stay"));
  EXPECT_FALSE(s.anim("Mum").GetBool("run"));
  EXPECT_FALSE(s.anim("Mum").GetBool("walking"));
  EXPECT_EQ(s.haptics.played().back(), engine::HapticPreset::Failure);
  EXPECT_TRUE(Global::LevelLose);
  EXPECT_TRUE(s.catcher().first);

  ASSERT_TRUE(s.RunUntil([&] { return s.LosingScreen(); }, 3.0, test::kHalfPhysicsStep));
  EXPECT_NEAR(s.Now() - t0, 2.0, 1e-3);
  EXPECT_EQ(s.PlaysOf("jingle_chime_22_negative"), 1);
  EXPECT_EQ(s.Failures().size(), 1u);
  EXPECT_FALSE(Global::LevelLose);
  EXPECT_FALSE(s.catcher().first);
}

// A catch in the moment between the car door opening and the burglar hiding: he stays out,
// falls, and the losing screen and the failure report still come, instead of the level
// waiting for ever on a burglar who can no longer move.
TEST(Catch, CaughtAsTheCarDoorOpensStillShowsTheLosingScreen) {
  CatchScene s;
  s.BackToCar();
  s.WaitForPlay("Car Door (4)");
  s.Find("Mum").transform().SetPosition(s.burglar().transform().position());
  s.Steps(3);
  ASSERT_TRUE(Global::LevelLose) << "caught before the 0.12 s hide";
  ASSERT_TRUE(s.RunUntil([&] { return s.LosingScreen(); }, 3.0, test::kHalfPhysicsStep));
  EXPECT_TRUE(s.burglar().activeSelf());
  EXPECT_EQ(s.Failures().size(), 1u);
  EXPECT_FALSE(Global::LevelLose);
}

TEST(Catch, OneReportPerCatchUntilTheLosingScreenIsUp) {
  CatchScene s;
  s.Touch("Mum");
  s.Steps(100);
  s.Touch("Dad");  // within the 2 s: nothing
  EXPECT_EQ(s.Find("Dad/Bot").tag(), "bot");
  ASSERT_TRUE(s.RunUntil([&] { return s.LosingScreen(); }, 3.0, test::kHalfPhysicsStep));
  s.Steps(300);
  EXPECT_EQ(s.Failures().size(), 1u);
  EXPECT_EQ(s.PlaysOf(kGrunt), 1);

  // With the losing screen up, a new touch starts it all again.
  s.screen("Lost").SetActive(false);
  s.Untouch("Dad");
  s.Touch("Dad");
  EXPECT_EQ(s.Find("Dad/Bot").tag(), "Untagged");
  ASSERT_TRUE(s.RunUntil([&] { return s.LosingScreen(); }, 3.0, test::kHalfPhysicsStep));
  EXPECT_EQ(s.Failures().size(), 2u);

  // A caught resident's collider counts no more.
  s.Untouch("Mum");
  s.Touch("Mum");
  s.Steps(300);
  EXPECT_EQ(s.Failures().size(), 2u);
}

// The caught resident's collider, now "Untagged", starts no leg at a waypoint volume and does not
// switch a distraction object off.
TEST(Catch, CaughtResidentTriggersNothingMore) {
  GetawayScene s(2, {{"Cup", 10}},
                 test::ResidentAt("Mum", {0, 0, -10}) +
                     R"(, {"name": "WP", "transform": {"position": [20, 0, 0]}, "components": [
                          {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1],
                           "center": [0, 1, 0]}, {"type": "StateDetection"}]},
                        {"name": "Tap", "transform": {"position": [-20, 0, 0]}, "components": [
                          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2],
                           "center": [0, 1, 0]}, {"type": "InteractionObjects"}]})");
  s.LeaveCar();
  s.Find("Mum").transform().SetPosition(kBurglarAt);
  s.Steps(4);
  ASSERT_EQ(s.Find("Mum/Bot").tag(), "Untagged");
  s.Find("Mum").transform().SetPosition(glm::vec3(20, 0, 0));
  s.Steps(4);
  EXPECT_FALSE(s.Get<game::residents::StateDetection>("WP").bot);
  s.Find("Mum").transform().SetPosition(glm::vec3(-20, 0, 0));
  s.Steps(4);
  EXPECT_EQ(s.LogCount("BOT GO TO INTERACTIVE OBJECT"), 0);
  EXPECT_EQ(s.PlaysOf("Coins (21)"), 0);
}

struct ProgressCase {
  const char* label;
  int32_t total, left;
  const char* y;
  const char* z;
  const char* reported;  // how the failure report's log line ends
};

class Progress : public testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, ReportsTheShareOfLootTakenTruncated) {
  const ProgressCase& c = GetParam();
  CatchScene s;
  s.logic()._HidenObject = c.total;
  s.logic().HidenObject = c.left;
  s.Touch("Mum");
  ASSERT_TRUE(s.RunUntil([&] { return s.LosingScreen(); }, 3.0, test::kHalfPhysicsStep));
  EXPECT_EQ(s.LogLinesStartingWith("Y"), std::vector<std::string>{c.y});
  EXPECT_EQ(s.LogLinesStartingWith("Z"), std::vector<std::string>{c.z});
  ASSERT_EQ(s.Failures().size(), 1u);
  EXPECT_TRUE(s.Failures()[0].ends_with(c.reported)) << s.Failures()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Catch, Progress,
    testing::Values(
        ProgressCase{"ThreeOfFour", 4, 1, "Y0.75", "Z75", "score: 4 time: 0 progress: 75"},
        ProgressCase{"TwoOfThree", 3, 1, "Y0.6666667", "Z66.66667",
                     "score: 3 time: 0 progress: 66"},
        ProgressCase{"NoneTaken", 4, 4, "Y0", "Z0", "score: 4 time: 0 progress: 0"},
        ProgressCase{"LevelWithoutLoot", 0, 0, "YNaN", "ZNaN", "score: 0 time: 0 progress: 0"}),
    [](const testing::TestParamInfo<ProgressCase>& param_info) { return param_info.param.label; });

// The arrow's heading on the ground plane points from it to the car's volume.
void ExpectArrowToTheCar(const CatchScene& s) {
  const engine::Transform& arrow = s.arrow().transform();
  glm::vec3 to = s.Find("Car_01/Volume").transform().position() - arrow.position();
  glm::vec3 facing = arrow.forward();
  to.y = facing.y = 0.0f;
  EXPECT_GT(glm::dot(glm::normalize(to), glm::normalize(facing)), 0.9999f);
}

TEST(Catch, ArrowTurnsToTheCarOnlyOnceTheLootIsGoneAndIsShownOnce) {
  CatchScene s;  // scene 2: the arrow is hidden from the start
  s.Put(5.0f, -5.0f);
  s.Steps(10);
  EXPECT_FALSE(s.arrow().activeSelf());
  s.Steal(10, 0, false);
  s.Put(5.0f, -5.0f);
  s.Steps(4);
  EXPECT_TRUE(s.arrow().activeSelf());
  EXPECT_TRUE(s.catcher().ShowArrow);
  ExpectArrowToTheCar(s);

  s.arrow().SetActive(false);  // as entering the car does
  s.Put(-5.0f, -8.0f);
  s.Steps(4);
  EXPECT_FALSE(s.arrow().activeSelf());
  ExpectArrowToTheCar(s);
}

}  // namespace
