/*
 * Drives the orbit camera by simulated touches and checks its yaw, pitch and zoom targets. Touches
 * and moves are made through PlayerWorld, a frame is run, and the targets are read from the orbit
 * controller. One finger turns, two fingers change the distance. The camera itself approaches the
 * target angles over later frames, so the target checks need one frame and the final camera check
 * needs many.
 */
#include "game/player/camera_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/game/player/player_world.h"

namespace {

using test::PlayerWorld;

constexpr glm::vec2 kFinger = PlayerWorld::kOrbitCentre;

TEST(CameraOrbit, OneFingerTurnsYawByPointThreeDegreesPerPixelWithItsImageUnderIt) {
  PlayerWorld p;
  p.Frames(1);
  const float startYaw = p.orbit->targetX;

  p.Touch(0, kFinger);
  p.Frames(1);
  ASSERT_TRUE(p.orbit->firstPointerObj);
  EXPECT_TRUE(p.orbit->firstPointerObj->activeSelf());
  EXPECT_EQ(glm::vec2(p.orbit->firstPointerObj->transform().position()), kFinger);
  EXPECT_FLOAT_EQ(p.orbit->firstPointerObj->GetComponent<engine::UIRect>()->size().x, 192.0f);

  p.MoveTo(0, kFinger + glm::vec2(60.0f, 0.0f));
  p.MoveTo(0, kFinger + glm::vec2(100.0f, 0.0f));
  p.Frames(1);
  // Both moves add up from where the finger went down: 100 px x 0.3 = 30 degrees.
  EXPECT_NEAR(p.orbit->targetX, startYaw + 30.0f, 1e-4f);
  EXPECT_EQ(glm::vec2(p.orbit->firstPointerObj->transform().position()),
            kFinger + glm::vec2(100.0f, 0.0f));

  p.Lift(0, kFinger + glm::vec2(100.0f, 0.0f));
  p.Frames(1);
  EXPECT_FALSE(p.orbit->firstPointerObj->activeSelf());
  EXPECT_EQ(p.orbit->firstPointerId, -1);
}

TEST(CameraOrbit, PitchStaysWithinMinusFifteenAndNinety) {
  struct Case {
    float dy;  // screen pixels, upward positive
    float pitch;
  };
  // At 0.3 degrees per pixel, 30 px up gives -9 and 100 px down gives 30, while 900 px would give
  // 270 either way and stops at the limit.
  const Case cases[] = {{30.0f, -9.0f}, {900.0f, -15.0f}, {-100.0f, 30.0f}, {-900.0f, 90.0f}};
  for (const Case& c : cases) {
    PlayerWorld p;
    p.Frames(1);
    ASSERT_FLOAT_EQ(p.orbit->targetY, 0.0f);
    const glm::vec2 from(540.0f, c.dy > 0.0f ? 1000.0f : 1900.0f);  // inside the camera area
    p.Touch(0, from);
    p.MoveTo(0, from + glm::vec2(0.0f, c.dy));
    p.Frames(1);
    EXPECT_NEAR(p.orbit->targetY, c.pitch, 1e-4f) << "drag " << c.dy;
    // The limit holds in the target itself: a drag back starts from the limit.
    p.MoveTo(0, from + glm::vec2(0.0f, c.dy - 10.0f));
    p.Frames(1);
    // 10 px back down adds 3 degrees: from -15 to -12, not from an unclamped -270 to -267. At 90
    // there is no room left, hence the min.
    EXPECT_NEAR(p.orbit->targetY, std::min(c.pitch + 3.0f, 90.0f), 1e-4f) << "drag " << c.dy;
  }
}

TEST(CameraOrbit, ClampAngleWrapsOnceThenClamps) {
  using game::player::CameraController;
  EXPECT_FLOAT_EQ(CameraController::ClampAngle(-370.0f, -15.0f, 90.0f), -10.0f);
  EXPECT_FLOAT_EQ(CameraController::ClampAngle(380.0f, -15.0f, 90.0f), 20.0f);
  // 350 lies within one turn, so it is not wrapped to -10 but clamped to the upper limit.
  EXPECT_FLOAT_EQ(CameraController::ClampAngle(350.0f, -15.0f, 90.0f), 90.0f);
}

TEST(CameraZoom, TwoFingersStepTheDistanceWithinTwoAndSevenWithoutOrbiting) {
  PlayerWorld p;
  p.Frames(1);
  const float yaw = p.orbit->targetX, pitch = p.orbit->targetY;
  glm::vec2 a = kFinger - glm::vec2(100.0f, 0.0f), b = kFinger + glm::vec2(100.0f, 0.0f);
  p.Touch(0, a);
  p.Touch(1, b);
  p.Frames(1);
  EXPECT_TRUE(p.orbit->secondPointerObj->activeSelf());

  // Both fingers move once, so the recorded separation is theirs; then they spread.
  a.x -= 20.0f;
  b.x += 20.0f;
  p.MoveTo(0, a);
  p.MoveTo(1, b);
  p.Frames(1);
  EXPECT_FLOAT_EQ(p.orbit->targetDistance, 4.8f);
  for (int i = 0; i < 30; ++i) {
    a.x -= 3.0f;
    b.x += 1.0f + static_cast<float>(i);  // any widening gives one step per event
    p.MoveTo(0, a);
    p.MoveTo(1, b);
    p.Frames(1);
  }
  // From 4.8 to 2 takes 14 steps of 0.2, fewer than the loop's 60 moves, so this checks the lower
  // limit.
  EXPECT_FLOAT_EQ(p.orbit->targetDistance, 2.0f);

  // Purely vertical moves change neither the zoom nor the angles.
  p.MoveTo(0, a + glm::vec2(0.0f, 50.0f));
  p.MoveTo(1, b + glm::vec2(0.0f, -50.0f));
  p.Frames(1);
  EXPECT_FLOAT_EQ(p.orbit->targetDistance, 2.0f);

  for (int i = 0; i < 40; ++i) {
    a.x += 2.0f;
    b.x -= 2.0f;
    p.MoveTo(0, a);
    p.MoveTo(1, b);
    p.Frames(1);
  }
  EXPECT_FLOAT_EQ(p.orbit->targetDistance, 7.0f);
  EXPECT_FLOAT_EQ(p.orbit->targetX, yaw);
  EXPECT_FLOAT_EQ(p.orbit->targetY, pitch);

  // With the first finger lifted the other one orbits again.
  p.Lift(0, a);
  // The second finger goes on from its last place, b: 50 px across is 15 degrees of yaw, and a
  // lone finger leaves the distance alone.
  p.MoveTo(1, b + glm::vec2(50.0f, -50.0f));
  p.Frames(1);
  EXPECT_NEAR(p.orbit->targetX, yaw + 15.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.orbit->targetDistance, 7.0f);
}

TEST(CameraSet, TurnsTheCameraToTheSmoothedAnglesAndNeverMovesIt) {
  PlayerWorld p;
  p.Frames(1);
  const glm::vec3 cameraAt = p.camera->transform().position();
  p.Touch(0, kFinger);
  p.MoveTo(0, kFinger + glm::vec2(200.0f, -100.0f));  // yaw +60, pitch +30
  p.Frames(1);
  // Lifting the finger ends the input but leaves the targets, so the angles keep closing in on 60
  // and 30.
  p.Lift(0, kFinger + glm::vec2(200.0f, -100.0f));
  p.Frames(1);
  const float firstYaw = p.orbit->x;
  EXPECT_GT(firstYaw, 0.0f);
  EXPECT_LT(firstYaw, 60.0f);  // smoothed, not there at once

  p.Frames(180);  // the player controller calls CameraSet every frame
  EXPECT_NEAR(p.orbit->x, 60.0f, 0.05f);
  EXPECT_NEAR(p.orbit->y, 30.0f, 0.05f);
  const glm::vec3 angles = p.camera->transform().eulerAngles();
  EXPECT_NEAR(angles.x, 30.0f, 0.05f);
  EXPECT_NEAR(angles.y, 60.0f, 0.05f);
  EXPECT_NEAR(angles.z, 0.0f, 0.05f);
  // Compared without tolerance, since turning the camera must leave its position untouched.
  EXPECT_EQ(p.camera->transform().position(), cameraAt);
}

}  // namespace
