#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"
#include "game/props/color_animate.h"
#include "tests/game/theft/theft_scene.h"

namespace {

using game::core::Global;
using test::Loot;
using test::TheftScene;

constexpr float kStep = 0.01f;  // half a physics step, so leaving can land between steps

// Steps until a steal is under way; the game time it began.
double EnterAndWaitForStart(TheftScene& s, float x, float z = 0.0f) {
  s.Put(x, z);
  EXPECT_TRUE(s.RunUntil([] { return Global::stealProcessing; }, 0.1, kStep));
  return s.Now();
}

void Frames(TheftScene& s, int n) {
  for (int i = 0; i < n; ++i) s.world->Step(kStep);
}

TEST(Steal, SmallItemTakesExactlyOneSecond) {
  TheftScene s(1, {{"Cup", 0}, {"Pen", 10}});
  EnterAndWaitForStart(s, 0);
  EXPECT_TRUE(Global::voryet);
  EXPECT_TRUE(s.steal("Cup")->bar->activeSelf());
  EXPECT_EQ(s.steal("Cup")->bar->transform().localScale(), glm::vec3(1, 1, 0));
  EXPECT_EQ(s.PlaysOf("CARDBOARD_Open_Box_01_mono"), 1);

  Frames(s, 99);  // 0.99 s
  EXPECT_TRUE(s.item("Cup").activeSelf());
  Frames(s, 1);  // 1.00 s
  EXPECT_FALSE(s.item("Cup").activeSelf());
  EXPECT_EQ(s.logic().HidenObject, 1);
  EXPECT_EQ(s.logic().HidenObjectText->text, "1");
  EXPECT_FALSE(Global::voryet);
  EXPECT_FALSE(Global::stealProcessing);
  EXPECT_EQ(s.PlaysOf("chime_bell_positive_ring_02"), 1);
  EXPECT_TRUE(s.steal("Cup")->part->GetComponent<engine::ParticleEffect>()->isPlaying());
  EXPECT_EQ(s.haptics.played(),
            (std::vector<engine::HapticPreset>{engine::HapticPreset::LightImpact,
                                               engine::HapticPreset::Selection}));
  EXPECT_EQ(s.list().nextObject.get(), &s.item("Pen"));
}

TEST(Steal, LeavingAtNinetyNineHundredthsBreaksItOff) {
  TheftScene s(1, {{"Cup", 0}});
  EnterAndWaitForStart(s, 0);
  Frames(s, 99);
  s.Away();
  Frames(s, 300);
  EXPECT_TRUE(s.item("Cup").activeSelf());
  EXPECT_EQ(s.logic().HidenObject, 1);
  EXPECT_FALSE(s.steal("Cup")->enter);
  EXPECT_FALSE(s.steal("Cup")->bar->activeSelf());
  EXPECT_FALSE(Global::voryet);
  EXPECT_FALSE(Global::stealProcessing);
  EXPECT_EQ(s.PlaysOf("chime_bell_positive_ring_02"), 0);

  // Coming back starts over with the full wait and the opening sound.
  const double t0 = EnterAndWaitForStart(s, 0);
  EXPECT_EQ(s.PlaysOf("CARDBOARD_Open_Box_01_mono"), 2);
  EXPECT_TRUE(s.RunUntil([&] { return !s.item("Cup").activeSelf(); }, 2.0, kStep));
  EXPECT_NEAR(s.Now() - t0, 1.0, 1e-4);
}

TEST(Steal, LargeItemRidesOnTheBurglarAfterTwoSeconds) {
  TheftScene s(1, {{"Vase", 0, true}, {"Cup", 10}});
  game::theft::ObjectLogic& vase = *s.steal("Vase");
  EnterAndWaitForStart(s, 0);
  EXPECT_EQ(s.settings.GetInt("Vase"), 1) << "stored as the steal begins";
  EXPECT_EQ(vase.part->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(vase.bar->GetComponent<engine::AnimationController>()->GetFloat("speed"), 0.5f);
  EXPECT_FLOAT_EQ(vase.bar->transform().GetChild(0)->object().GetComponent<engine::Trail>()->time,
                  2.0f);

  Frames(s, 199);
  EXPECT_FALSE(Global::gruz);
  Frames(s, 1);
  engine::SceneObject& item = s.item("Vase");
  EXPECT_TRUE(Global::gruz);
  EXPECT_TRUE(item.activeSelf());
  EXPECT_EQ(item.transform().parent(), s.Model().transform().Find("UO_parent"));
  EXPECT_EQ(item.transform().localPosition(), glm::vec3(0));
  EXPECT_TRUE(s.Find("Canvas/GetItToTheCar").activeSelf());
  EXPECT_EQ(s.logic().HidenObject, 1);
  Frames(s, 2);  // destroys land at the end of the frame; the pulse must not recolour
  EXPECT_EQ(item.GetComponent<game::theft::ObjectLogic>(), nullptr);
  EXPECT_EQ(item.GetComponent<game::props::ColorAnimate>(), nullptr);
  EXPECT_EQ(item.transform().Find("Additive_light(Clone)"), nullptr);
  EXPECT_EQ(item.GetComponent<engine::Renderer>()->material().color, glm::vec4(1));
  engine::SceneObject& lid = item.transform().Find("Lid")->object();
  EXPECT_EQ(lid.GetComponent<engine::Renderer>()->material().color, glm::vec4(1));
  EXPECT_EQ(lid.GetComponent<game::props::ColorAnimate>(), nullptr);

  // Loaded: walking into other loot starts nothing.
  const int opens = s.PlaysOf("CARDBOARD_Open_Box_01_mono");
  s.Put(10);
  Frames(s, 150);
  EXPECT_TRUE(s.item("Cup").activeSelf());
  EXPECT_FALSE(s.steal("Cup")->enter);
  EXPECT_FALSE(Global::stealProcessing);
  EXPECT_EQ(s.PlaysOf("CARDBOARD_Open_Box_01_mono"), opens);
}

TEST(Steal, BrokenOffLargeStealKeepsItsStoredKey) {
  TheftScene s(1, {{"Vase", 0, true}});
  EnterAndWaitForStart(s, 0);
  Frames(s, 150);
  s.Away();
  Frames(s, 100);
  EXPECT_EQ(s.settings.GetInt("Vase"), 1);
  EXPECT_FALSE(Global::gruz);
  EXPECT_EQ(s.item("Vase").transform().parent(), &s.Find("HiddenObject").transform());
  EXPECT_EQ(s.steal("Vase")->part->transform().parent(), nullptr) << "the burst stays detached";
}

// The burglar stands in two overlapping volumes and steps out of the one not being stolen:
// the running steal keeps the level's single steal slot.
TEST(Steal, LeavingTheOtherVolumeLeavesTheRunningStealAlone) {
  TheftScene s(1, {{"Cup", 0}, {"Pen", 1.5f}});      // cubes overlap for 0.5 <= x <= 1
  const double t0 = EnterAndWaitForStart(s, -0.5f);  // in Cup only
  s.Put(0.75f);                                      // in both
  Frames(s, 10);
  EXPECT_TRUE(s.steal("Pen")->enter);
  s.Put(-0.5f);  // out of Pen, still in Cup
  Frames(s, 10);
  EXPECT_FALSE(s.steal("Pen")->enter);
  EXPECT_TRUE(Global::stealProcessing) << "Cup's steal still runs";
  EXPECT_TRUE(Global::voryet);
  s.Put(0.75f);  // back into Pen while Cup's steal runs: no second steal
  Frames(s, 10);
  EXPECT_EQ(s.PlaysOf("CARDBOARD_Open_Box_01_mono"), 1);
  EXPECT_FALSE(s.steal("Pen")->bar->activeSelf());

  EXPECT_TRUE(s.RunUntil([&] { return !s.item("Cup").activeSelf(); }, 2.0, kStep));
  EXPECT_NEAR(s.Now() - t0, 1.0, 1e-4);
  EXPECT_TRUE(s.item("Pen").activeSelf());
  EXPECT_FALSE(Global::stealProcessing);

  // Pen stays blocked until the burglar leaves it and comes back; then it can be stolen.
  Frames(s, 150);
  EXPECT_TRUE(s.item("Pen").activeSelf());
  s.Put(5);
  Frames(s, 10);
  const double t1 = EnterAndWaitForStart(s, 1.5f);
  EXPECT_TRUE(s.RunUntil([&] { return !s.item("Pen").activeSelf(); }, 2.0, kStep));
  EXPECT_NEAR(s.Now() - t1, 1.0, 1e-4);
  EXPECT_EQ(s.logic().HidenObject, 0);
}

// Flags left set by a steal of an earlier scene block the first attempt; a leave clears them.
TEST(Steal, FlagsLeftFromAnEarlierSceneClearOnTheFirstLeave) {
  TheftScene s(2, {{"Cup", 0}});
  Global::stealProcessing = true;
  Global::voryet = true;
  s.Put(0);
  Frames(s, 150);
  EXPECT_TRUE(s.item("Cup").activeSelf());
  EXPECT_TRUE(s.steal("Cup")->enter);
  s.Away();
  Frames(s, 4);
  EXPECT_FALSE(Global::stealProcessing);
  EXPECT_FALSE(Global::voryet);
  EnterAndWaitForStart(s, 0);
  EXPECT_TRUE(s.RunUntil([&] { return !s.item("Cup").activeSelf(); }, 2.0, kStep));
}

}  // namespace
