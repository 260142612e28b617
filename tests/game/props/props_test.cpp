/*
 * Exercises four small prop behaviours in bare levels: a colour pulse, a looping size change, a
 * renderer that hides itself and a button that swaps faces. Each test builds its objects, steps
 * the world by frames or by an exact time, and compares the renderer, rectangle or active flags
 * with values worked out by hand. The pulse is sampled by a probe on the same object, while the
 * size tests set the elapsed time directly to reach the end of a cycle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/ui/ui_rect.h"
#include "game/props/color_animate.h"
#include "game/props/demo_size_changer.h"
#include "game/props/hide_on_start.h"
#include "game/props/toggle_faces.h"
#include "tests/support/level_world.h"

namespace {

using game::props::ColorAnimate;
using game::props::DemoSizeChanger;

// Calls `onFrame` in every frame phase, after the sequences of the previous frame ran.
class FrameProbe : public engine::Behaviour {
 public:
  std::function<void()> onFrame;

 protected:
  void OnFrame() override {
    // The probe can exist before its callback is set, and calling an empty std::function throws.
    if (onFrame) onFrame();
  }
};

TEST(ColorAnimate, PulsesToGreenInThirtyFourStepsAndBackToWhite) {
  test::LevelWorld w;
  w.Start();
  engine::SceneObject& loot = w.Object("Loot");
  auto* renderer = loot.AddComponent<engine::MeshRenderer>();
  loot.AddComponent<ColorAnimate>();
  std::vector<glm::vec4> steps;  // the colour seen in each frame: one step per frame
  // The lambda holds references to the locals, so they must outlive the frames run below.
  loot.AddComponent<FrameProbe>()->onFrame = [&] { steps.push_back(renderer->material().color); };
  w.Frames(102);

  ASSERT_EQ(steps.size(), 102u);
  EXPECT_EQ(steps[0], glm::vec4(1.0f - 0.03f, 1.0f, 1.0f - 0.03f, 1.0f));  // step 1, at start
  // Each step moves red and blue by 0.03, so step 34 gives 1 - 34 * 0.03 = -0.02. The colour goes
  // slightly below zero before it turns, and it is not clamped.
  EXPECT_NEAR(steps[33].r, -0.02f, 1e-5f);                                 // step 34
  EXPECT_EQ(steps[33].b, steps[33].r);
  EXPECT_GT(steps[34].r, steps[33].r);  // step 35 turns back toward white
  for (const glm::vec4& c : steps) {
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
  }
  EXPECT_EQ(steps[67].r, 1.0f);                                    // step 68 ends at exactly 1
  // Stops at index 96 although the pulse is only required again at 101; the frames between are
  // left unchecked, so the end of the pause may shift by a frame or so.
  for (int i = 68; i < 97; ++i) EXPECT_EQ(steps[i].r, 1.0f) << i;  // 0.5 s of white
  EXPECT_LT(steps[101].r, 1.0f);                                   // the next pulse has begun
}

TEST(ColorAnimate, DestroyingTheBehaviourFreezesTheColour) {
  test::LevelWorld w;
  w.Start();
  engine::SceneObject& loot = w.Object("Loot");
  auto* renderer = loot.AddComponent<engine::MeshRenderer>();
  auto* pulse = loot.AddComponent<ColorAnimate>();
  w.Frames(5);
  w.world->Destroy(*pulse);
  w.Frames(1);
  const glm::vec4 frozen = renderer->material().color;
  w.Frames(10);
  EXPECT_EQ(renderer->material().color, frozen);
  // Shows that the pulse was under way when it was destroyed; a colour still at white would also
  // have stayed constant.
  EXPECT_LT(frozen.r, 1.0f);
}

struct SizeWorld : test::LevelWorld {
  engine::UIRect* target = nullptr;
  DemoSizeChanger* changer = nullptr;

  // The changer is created inactive so that its fields, including the elapsed time, are in place
  // before it first runs. With a linear curve the size is MinSize plus the range times elapsed /
  // duration.
  explicit SizeWorld(float duration, float elapsed) {
    Start();
    engine::SceneObject& element = Object("Element");
    target = element.AddComponent<engine::UIRect>();
    changer = &AddInactive<DemoSizeChanger>("Changer");
    changer->Target = target;
    changer->SizeCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    changer->MinSize = {100.0f, 50.0f};
    changer->MaxSize = {300.0f, 250.0f};
    changer->Duration = duration;
    changer->_elapsedTime = elapsed;
    Activate(*changer);
  }
};

TEST(DemoSizeChanger, SizeIsTakenBeforeTheWrap) {
  SizeWorld w(2.0f, 1.9f);
  w.world->Step(0.15f);
  // The size uses the time before the step: 1.9 / 2 = 0.95 gives a width of 290. Only then does
  // the time go to 2.05 and wrap to 0.05, which is why the next step shows 0.025 whatever its own
  // length.
  EXPECT_NEAR(w.target->size().x, 100.0f + 200.0f * 0.95f, 1e-3f);
  EXPECT_NEAR(w.target->size().y, 50.0f + 200.0f * 0.95f, 1e-3f);
  EXPECT_NEAR(w.changer->_elapsedTime, 0.05f, 1e-5f);
  w.world->Step(0.5f);
  EXPECT_NEAR(w.target->size().x, 100.0f + 200.0f * 0.025f, 1e-3f);
}

TEST(DemoSizeChanger, ShortOrMissingDurationNeverRunsAway) {
  struct Case {
    float duration;
    glm::vec2 size;  // after the frames
  };
  const Case cases[] = {{0.0f, {100.0f, 50.0f}}, {-1.0f, {100.0f, 50.0f}}};
  for (const Case& c : cases) {
    SizeWorld w(c.duration, 0.0f);
    w.Frames(30);
    EXPECT_EQ(w.target->size(), c.size) << c.duration;
    EXPECT_EQ(w.changer->_elapsedTime, 0.0f) << c.duration;
  }
  // A frame of about 0.0167 s spans more than four of these cycles. Taking off one duration per
  // frame would let the elapsed time grow by about 0.0127 each time, so the wrap has to remove all
  // whole cycles.
  SizeWorld w(0.004f, 0.0f);  // shorter than a frame
  for (int i = 0; i < 120; ++i) {
    w.Frames(1);
    EXPECT_GE(w.changer->_elapsedTime, 0.0f);
    EXPECT_LE(w.changer->_elapsedTime, 0.004f);
  }
}

TEST(HideOnStart, HidesItsRendererBeforeTheFirstFrame) {
  test::LevelWorld w;
  w.Start();
  engine::SceneObject& object = w.Object("Marker");
  auto* renderer = object.AddComponent<engine::MeshRenderer>();
  object.AddComponent<game::props::HideOnStart>();
  // Adding the behaviour must not hide anything by itself; the change comes with the first frame.
  EXPECT_TRUE(renderer->isEnabled());
  w.Frames(1);
  EXPECT_FALSE(renderer->isEnabled());
}

}  // namespace

namespace {

// The sound and vibration buttons show their new face when pressed; a button without two faces
// is left as it is.
TEST(ToggleFaces, SwapShowsTheOtherFace) {
  test::LevelWorld w;
  w.Start();
  engine::SceneObject& button = w.Object("SoundButton");
  engine::SceneObject& on = w.Object("On", &button);
  engine::SceneObject& off = w.Object("Off", &button);
  off.SetActive(false);
  auto* faces = button.AddComponent<game::props::ToggleFaces>();
  faces->Swap();
  EXPECT_FALSE(on.activeSelf());
  EXPECT_TRUE(off.activeSelf());
  faces->Swap();
  EXPECT_TRUE(on.activeSelf());
  EXPECT_FALSE(off.activeSelf());

  // With a single child there is no other face to show, and hiding it would leave the button
  // blank.
  engine::SceneObject& lone = w.Object("Lone");
  engine::SceneObject& face = w.Object("Face", &lone);
  lone.AddComponent<game::props::ToggleFaces>()->Swap();
  EXPECT_TRUE(face.activeSelf());
}

}  // namespace
