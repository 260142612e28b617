#include <gtest/gtest.h>

#include "engine/nav/nav_agent.h"
#include "engine/render/particle_effect.h"
#include "game/residents/npc_controller.h"
#include "game/residents/npc_dog.h"
#include "tests/game/residents/house_scene.h"

namespace {

using game::residents::NpcController;
using game::residents::NpcDog;

// A dog asleep at the origin with a 6-unit alarm volume, two residents who stand still, and the
// burglar outside the volume.
struct Kennel : test::HouseWorld {
  Kennel() {
    Load(2, "{\"objects\": [" + test::FloorJson() + ", " + test::SoundPlayerJson() + ", " +
                test::BurglarJson(15, 0) + ", " + test::ResidentJson("Mum", -8, 8, 0, "") + ", " +
                test::ResidentJson("Dad", 8, 8, 0, "") + R"(,
      {"name": "Dog", "components": [
        {"type": "NavAgent", "speed": 6, "acceleration": 60, "radius": 0.3},
        {"type": "SphereCollider", "isTrigger": true, "radius": 6},
        {"type": "AnimationController", "controller": )" +
                test::BoolController({"sleep", "run", "gavkaet"}) + R"(},
        {"type": "ParticleEffect", "loop": true, "playOnAwake": true},
        {"type": "NpcDog"}]}]})");
    Frames(2);
  }
  NpcDog& dog() const { return Get<NpcDog>("Dog"); }
  NpcController& resident(const char* name) const { return Get<NpcController>(name); }
};

TEST(Dog, SleepsAtHomeUntilTheBurglarComes) {
  Kennel k;
  EXPECT_EQ(k.dog().startPos, k.Find("Dog").transform().position());
  EXPECT_EQ(k.dog().bots.size(), 2u);
  EXPECT_TRUE(k.AnimBool("Dog", "sleep"));
  EXPECT_FALSE(k.dog().run);
  k.Run(1.0);
  EXPECT_LT(k.dog().dist, 0.01f);
  EXPECT_FALSE(k.resident("Mum").run);
}

TEST(Dog, RaisesTheAlarmOnceAndGoesHome) {
  Kennel k;
  k.Find("Burglar").transform().SetPosition(glm::vec3(5.5f, 0, 0));
  k.world->Step(0.02f);
  EXPECT_TRUE(k.dog().run);
  EXPECT_EQ(k.dog().player.get(), &k.Find("Burglar/Model"));
  EXPECT_FALSE(k.Get<engine::ParticleEffect>("Dog").isPlaying());

  ASSERT_TRUE(k.RunUntil([&] { return k.dog().first; }, 5.0));
  EXPECT_TRUE(k.AnimBool("Dog", "gavkaet"));
  EXPECT_FALSE(k.AnimBool("Dog", "run"));
  EXPECT_GT(k.dog().dist, 3.0f) << "stopped beside the burglar, away from home";
  EXPECT_TRUE(k.dog().movedAway);
  for (const char* name : {"Mum", "Dad"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(k.resident(name).run);
    EXPECT_TRUE(k.resident(name).callDog);
  }
  EXPECT_EQ(k.PlaysOf("VOICE_Male_41yo_Scream_02_mono"), 2) << "every resident screams";

  ASSERT_TRUE(k.RunUntil([&] { return !k.dog().run; }, 10.0));
  EXPECT_LT(k.dog().dist, 1.0f);
  EXPECT_FALSE(k.dog().first);
  EXPECT_FALSE(k.dog().movedAway);
  EXPECT_EQ(k.PlaysOf("VOICE_Male_41yo_Scream_02_mono"), 2) << "called once per alarm";
  EXPECT_TRUE(k.RunUntil([&] { return k.AnimBool("Dog", "sleep"); }, 3.0));
  EXPECT_TRUE(k.resident("Mum").run) << "the dog's chase ignores distance";
}

TEST(Dog, CarClearingTheAlarmSendsItHome) {
  Kennel k;
  k.Find("Burglar").transform().SetPosition(glm::vec3(5.5f, 0, 0));
  k.world->Step(0.02f);
  ASSERT_TRUE(k.dog().run);
  k.dog().run = false;  // the burglar hid in the car
  k.Run(4.0);
  EXPECT_FALSE(k.resident("Mum").run) << "nobody is called";
  EXPECT_FALSE(k.AnimBool("Dog", "gavkaet"));
  EXPECT_LT(k.dog().dist, 1.0f) << "it ran on to where the burglar was, then home";
}

// An alarm raised within 3 units of its place never counts as having moved away: the dog stays
// where it stopped, shows "sleep" once it stands and raises no further alarm.
TEST(Dog, AlarmCloseToHomeIsTheLastOne) {
  Kennel k;
  k.Find("Burglar").transform().SetPosition(glm::vec3(2.5f, 0, 0));
  ASSERT_TRUE(k.RunUntil([&] { return k.dog().first; }, 5.0));
  EXPECT_LE(k.dog().dist, 3.0f);
  k.Run(3.0);
  EXPECT_FALSE(k.dog().movedAway);
  EXPECT_TRUE(k.dog().first);
  EXPECT_TRUE(k.dog().run);
  EXPECT_TRUE(k.AnimBool("Dog", "sleep"));
  EXPECT_EQ(k.PlaysOf("VOICE_Male_41yo_Scream_02_mono"), 2) << "called once";
}

// The burglar coming back into the volume while the dog heads home: it goes on home, and the
// alarm of that entry ends when it arrives.
TEST(Dog, EntryOnTheWayHomeIsLost) {
  Kennel k;
  engine::Transform& burglar = k.Find("Burglar").transform();
  burglar.SetPosition(glm::vec3(5.5f, 0, 0));
  ASSERT_TRUE(k.RunUntil([&] { return k.dog().first; }, 5.0));
  ASSERT_GT(k.dog().dist, 3.0f);
  burglar.SetPosition(glm::vec3(30, 0, 0));
  k.world->Step(0.04f);
  const glm::vec3 dog = k.Find("Dog").transform().position();
  burglar.SetPosition(dog + glm::vec3(2, 0, 0));  // back inside the dog's volume
  k.Run(0.1);
  EXPECT_LT(k.dog().dist, glm::distance(k.dog().startPos, dog) - 0.3f) << "still heading home";
  ASSERT_TRUE(k.RunUntil([&] { return !k.dog().run; }, 5.0));
  EXPECT_LT(k.dog().dist, 1.0f);
  k.Run(2.0);
  EXPECT_FALSE(k.dog().run);
  EXPECT_LT(k.dog().dist, 1.0f);
  EXPECT_EQ(k.PlaysOf("VOICE_Male_41yo_Scream_02_mono"), 2);
}

// The speed sum is x + y of the desired velocity: heading home straight along z reads as none.
TEST(Dog, GoingHomeAlongZShowsSleep) {
  Kennel k;
  k.Find("Dog").transform().SetPosition(glm::vec3(0, 0, 10));
  k.Frames(5);
  const glm::vec3 desired = k.Get<engine::NavAgent>("Dog").desiredVelocity();
  ASSERT_LT(desired.z, -1.0f) << "on its way home";
  ASSERT_EQ(desired.x + desired.y, 0.0f);
  EXPECT_TRUE(k.AnimBool("Dog", "sleep"));
  EXPECT_FALSE(k.AnimBool("Dog", "run"));
  EXPECT_TRUE(k.dog().movedAway);
}

// Exactly 3 units away is not away; exactly 1 unit from its place is not home.
TEST(Dog, ThresholdsAreStrict) {
  test::HouseWorld w;
  w.Load(2, "{\"objects\": [" + test::FloorJson() + R"(, {"name": "Dog", "components": [
      {"type": "AnimationController", "controller": )" +
                test::BoolController({"sleep", "run", "gavkaet"}) + R"(},
      {"type": "NpcDog"}]}]})");
  w.Frames(1);
  NpcDog& dog = w.Get<NpcDog>("Dog");
  dog.run = dog.first = true;  // after an alarm, on its way home
  engine::Transform& at = w.Find("Dog").transform();
  const auto placeAt = [&](float x) {
    at.SetPosition(glm::vec3(x, 0, 0));
    w.Frames(1);
  };
  placeAt(3.0f);
  EXPECT_FALSE(dog.movedAway);
  placeAt(3.01f);
  EXPECT_TRUE(dog.movedAway);
  placeAt(1.0f);
  EXPECT_TRUE(dog.movedAway) << "not home yet";
  EXPECT_TRUE(dog.run);
  placeAt(0.99f);
  EXPECT_FALSE(dog.movedAway);
  EXPECT_FALSE(dog.first);
  EXPECT_FALSE(dog.run);
}

}  // namespace
