#include "game/residents/dog_mark.h"

#include <gtest/gtest.h>

#include "game/residents/npc_dog.h"
#include "tests/game/residents/house_scene.h"

namespace {

using game::residents::NpcDog;

// A dog asleep at the origin with his alarm mark, and the burglar outside his volume.
struct MarkedKennel : test::HouseWorld {
  MarkedKennel() {
    Load(2, "{\"objects\": [" + test::FloorJson() + ", " + test::SoundPlayerJson() + ", " +
                test::BurglarJson(15, 0) + ", " + test::ResidentJson("Mum", -8, 8, 0, "") + R"(,
      {"name": "Dog", "components": [
        {"type": "NavAgent", "speed": 6, "acceleration": 60, "radius": 0.3},
        {"type": "SphereCollider", "isTrigger": true, "radius": 6},
        {"type": "AnimationController", "controller": )" +
                test::BoolController({"sleep", "run", "gavkaet"}) + R"(},
        {"type": "NpcDog"}, {"type": "DogMark"}],
       "children": [{"name": "MarkAlarm", "transform": {"position": [0, 1.7, 0]}}]}]})");
    Frames(2);
  }
  NpcDog& dog() const { return Get<NpcDog>("Dog"); }
  bool MarkShown() const {
    return Find("Dog").transform().Find("MarkAlarm")->object().activeSelf();
  }
};

// Up from the moment he is set off, through his run and bark, and a moment after the residents
// have been called; down while he sleeps.
TEST(DogMark, ShowsWhileTheDogRaisesTheAlarm) {
  MarkedKennel k;
  k.Run(1.0);
  EXPECT_FALSE(k.MarkShown());

  k.Find("Burglar").transform().SetPosition(glm::vec3(5.5f, 0, 0));
  k.Frames(2);
  ASSERT_TRUE(k.dog().run);
  EXPECT_TRUE(k.MarkShown());

  ASSERT_TRUE(k.RunUntil([&] { return k.dog().first; }, 5.0));
  const double called = k.Now();
  EXPECT_TRUE(k.MarkShown());
  ASSERT_TRUE(k.RunUntil([&] { return !k.MarkShown(); }, 3.0));
  EXPECT_NEAR(k.Now() - called, k.Get<game::residents::DogMark>("Dog").afterTime, 0.05);
}

}  // namespace
