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

}  // namespace
