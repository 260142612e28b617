/*
 * Checks how a joystick drag moves, turns and animates the burglar, and how the Global flags
 * change that. The usual course is to let him land with Settle, start a drag with
 * BeginJoystickDrag, extend it with MoveTo, run frames and read his position, yaw or animation
 * parameters. The flags are static and a new touch clears voryet, so a test that needs a steal to
 * last sets the flag after the drag has begun. Sixty frames make one second.
 */
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/character_mover.h"
#include "game/core/global.h"
#include "game/core/steal_ended.h"
#include "game/services/global_events.h"
#include "game/services/my_analytics.h"
#include "tests/game/player/player_world.h"

namespace {

using game::core::Global;
using test::PlayerWorld;

constexpr glm::vec2 kStick = PlayerWorld::kJoystickCentre;
using Analytics = Quillmoor::Scripts::MyAnalytics::MyAnalytics;

// A world whose burglar has landed on the floor and whose behaviours have all started.
void Settle(PlayerWorld& p) {
  p.Frames(5);
}

// Takes the shorter way round the circle: 359 and 1 differ by 2, not 358.
float YawDifference(float a, float b) {
  return std::abs(std::remainder(a - b, 360.0f));
}

TEST(PlayerControllerStart, SizesTheJoystickAndGivesTheBurglarACharacterMover) {
  PlayerWorld p;
  Settle(p);
  auto* mover = p.model->GetComponent<engine::CharacterMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(p.joystick->playerCC.get(), mover);
  EXPECT_FLOAT_EQ(mover->radius, 0.6f);
  EXPECT_FLOAT_EQ(mover->height, 2.0f);
  EXPECT_FLOAT_EQ(mover->slopeLimit, 90.0f);
  EXPECT_EQ(mover->center, glm::vec3(0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_FLOAT_EQ(p.ring->size().x, 480.0f);  // a quarter of the screen height
  EXPECT_FLOAT_EQ(p.knob->size().x, 216.0f);  // 0.45 of the ring
  EXPECT_FLOAT_EQ(p.joystick->r, 160.0f);     // a twelfth of the screen height
  EXPECT_FALSE(p.ring->object().activeSelf());
  EXPECT_EQ(p.joystick->centerPos, kStick);
}

TEST(PlayerControllerSteering, HeadingIsTheDragDirectionTurnedByTheCameraYaw) {
  struct Case {
    glm::vec2 drag;
    float heading;  // with the camera at yaw 30
  };
  // Up on the screen is the camera's own heading and angles grow clockwise: a drag up and left is
  // -45, plus 30 gives -15, that is 345.
  const Case cases[] = {{{0, 100}, 30.0f},
                        {{100, 0}, 120.0f},
                        {{0, -100}, 210.0f},
                        {{-100, 0}, 300.0f},
                        {{-80, 80}, 345.0f}};
  for (const Case& c : cases) {
    PlayerWorld p;
    p.camera->transform().SetEulerAngles({0.0f, 30.0f, 0.0f});
    Settle(p);
    p.BeginJoystickDrag(kStick);
    p.MoveTo(0, kStick + c.drag);
    // Read before the frame, because the camera may turn during it. The fixed headings get half a
    // degree of tolerance for such drift; the check against this yaw is much tighter.
    const float cameraYaw = p.camera->transform().eulerAngles().y;
    p.Frames(1);
    EXPECT_LT(YawDifference(p.BurglarYaw(), c.heading), 0.5f) << c.drag.x << "," << c.drag.y;
    EXPECT_LT(YawDifference(p.BurglarYaw(), c.heading - 30.0f + cameraYaw), 1e-3f);
  }
}

TEST(PlayerControllerJoystick, KnobStaysWithinTheRadiusAndTheRingFollowsTheTouch) {
  PlayerWorld p;
  Settle(p);
  const glm::vec2 start = kStick + glm::vec2(-200.0f, 50.0f);
  p.BeginJoystickDrag(start);
  EXPECT_TRUE(p.ring->object().activeSelf());
  EXPECT_EQ(glm::vec2(p.ring->object().transform().position()), start);

  p.MoveTo(0, start + glm::vec2(400.0f, 0.0f));
  p.Frames(1);
  const glm::vec2 knobAt = p.knob->object().transform().position();
  EXPECT_NEAR(knobAt.x, start.x + 160.0f, 1e-3f);
  EXPECT_NEAR(knobAt.y, start.y, 1e-3f);
  EXPECT_FLOAT_EQ(p.joystick->procent, 100.0f);  // 400 px is no faster than 200 px

  p.MoveTo(0, start + glm::vec2(0.0f, -60.0f));  // inside the radius
  p.Frames(1);
  EXPECT_EQ(glm::vec2(p.knob->object().transform().position()), start + glm::vec2(0, -60));
  // Full strength is reached at 200 px, beyond the knob's 160 px radius, so 60 px is 30 percent.
  EXPECT_FLOAT_EQ(p.joystick->procent, 30.0f);

  p.Lift(0, start + glm::vec2(0.0f, -60.0f));
  p.Frames(1);
  EXPECT_FALSE(p.ring->object().activeSelf());
  // The knob returns to where the touch began, not to the joystick's resting centre.
  EXPECT_EQ(glm::vec2(p.knob->object().transform().position()), start);
  EXPECT_EQ(p.joystick->beginPos, glm::vec2(0.0f));
  EXPECT_EQ(p.joystick->dragPos, glm::vec2(0.0f));
  EXPECT_FLOAT_EQ(p.joystick->procent, 0.0f);
}

TEST(PlayerControllerSpeed, WalksAtTheSpeedOfHisState) {
  struct Case {
    const char* state;
    float dragPx;  // a drag to the right of this length is held; 0 for none
    bool gruz, voryet;
    float booster;
    float speed;  // units per second
    float yaw;    // the heading he ends with (the camera is at yaw 0)
  };
  // Speed is 4 x strength / 80, so 5 at the full strength of 100; a load divides it by 1.6 and the
  // booster multiplies it. A steal puts 1.01 in place of the strength, with or without a drag,
  // which leaves about 0.05. Two pixels are 1 percent, too little to walk or turn.
  const Case cases[] = {
      {"empty-handed", 200.0f, false, false, 1.0f, 5.0f, 90.0f},
      {"loaded", 200.0f, true, false, 1.0f, 3.125f, 90.0f},
      {"boosted", 200.0f, false, false, 2.0f, 10.0f, 90.0f},
      {"boosted and loaded", 200.0f, true, false, 2.0f, 6.25f, 90.0f},
      {"stealing", 200.0f, false, true, 1.0f, 4.0f * 1.01f / 80.0f, 90.0f},
      {"stealing without a drag", 0.0f, false, true, 1.0f, 4.0f * 1.01f / 80.0f, 0.0f},
      {"a drag of two pixels", 2.0f, false, false, 1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    PlayerWorld p;
    Settle(p);
    if (c.dragPx > 0.0f) {
      p.BeginJoystickDrag(kStick);
      p.MoveTo(0, kStick + glm::vec2(c.dragPx, 0.0f));
    }
    // Set after the drag has begun, since a new touch clears voryet.
    Global::gruz = c.gruz;
    Global::voryet = c.voryet;
    Global::MultiplySpeed = c.booster;
    p.Frames(1);
    const glm::vec3 from = p.BurglarAt();
    // The single frame before this takes up the new flags; 60 frames are one second, so the
    // distance moved equals the speed.
    p.Frames(60);
    const glm::vec3 moved = p.BurglarAt() - from;
    const float speed = glm::length(glm::vec2(moved.x, moved.z));
    EXPECT_NEAR(speed, c.speed, std::max(c.speed * 1e-3f, 1e-5f)) << c.state;
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f) << c.state;
    // Toward the drag, or the camera's yaw when there is none.
    EXPECT_LT(YawDifference(p.BurglarYaw(), c.yaw), 0.5f) << c.state;
  }
}

TEST(PlayerControllerSpeed, ANewTouchDuringAStealWalksAtFullSpeedAgain) {
  PlayerWorld p;
  Settle(p);
  Global::voryet = true;
  p.BeginJoystickDrag(kStick);
  EXPECT_FALSE(Global::voryet);
}

TEST(PlayerControllerGravity, WalkingOffALedgeFallsAtTenUnitsPerSecondAndLands) {
  PlayerWorld p({0.0f, 2.0f, 0.0f});
  p.Floor({-3.0f, 1.0f, 0.0f}, {8.0f, 2.0f, 8.0f}, "Ledge");  // top at y 2, edge at x 1
  Settle(p);
  ASSERT_NEAR(p.BurglarAt().y, 2.0f, 0.1f);
  p.BeginJoystickDrag(kStick);
  p.MoveTo(0, kStick + glm::vec2(200.0f, 0.0f));
  // Frames of free fall: the drop of the frame is 10 units/s times its elapsed time.
  int freeFallFrames = 0;
  float lastY = p.BurglarAt().y;
  for (int frame = 0; frame < 60; ++frame) {
    p.Frames(1);
    const float drop = lastY - p.BurglarAt().y;
    if (std::abs(drop - 10.0f * test::LevelWorld::kFrame) < 1e-4f) ++freeFallFrames;
    lastY = p.BurglarAt().y;
  }
  // Two units would take 12 frames; the lower bound leaves room for the frames at the edge and at
  // landing, where the drop differs.
  EXPECT_GE(freeFallFrames, 8);  // about 2 units at 1/6 unit per frame
  EXPECT_NEAR(p.BurglarAt().y, 0.0f, 0.1f);
  EXPECT_TRUE(p.joystick->playerCC->isGrounded());
  EXPECT_GT(p.BurglarAt().x, 4.0f);  // still walking on after landing
}

TEST(PlayerControllerLost, NoSteeringWhileLostButHeStillFallsAndShowsTheCaughtPose) {
  PlayerWorld p({0.0f, 3.0f, 0.0f});
  // One frame only, not Settle, so he is still in the air when the level is lost.
  p.Frames(1);
  // A value a walking burglar could have, so the zero Blend below must come from the lost state.
  p.anim->SetFloat("Blend", 0.7f);
  p.anim->SetBool("stay", false);
  Global::LevelLose = true;
  p.BeginJoystickDrag(kStick);
  p.MoveTo(0, kStick + glm::vec2(200.0f, 0.0f));
  const float fromY = p.BurglarAt().y;
  p.Frames(6);
  EXPECT_NEAR(p.BurglarAt().y, fromY - 6.0f * 10.0f * test::LevelWorld::kFrame, 1e-4f);
  p.Frames(60);
  EXPECT_NEAR(p.BurglarAt().y, 0.0f, 0.1f);
  EXPECT_NEAR(p.BurglarAt().x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.BurglarAt().z, 0.0f, 1e-4f);
  EXPECT_LT(YawDifference(p.BurglarYaw(), 0.0f), 1e-3f);
  EXPECT_FLOAT_EQ(p.anim->GetFloat("Blend"), 0.0f);
  EXPECT_FALSE(p.anim->GetBool("stay"));
  EXPECT_FALSE(p.anim->GetBool("voryet"));
  EXPECT_TRUE(p.anim->GetBool("padaet"));
}

// A steal holds the drag when the finger is lifted; the steal's end, raised on the event bus,
// lets it go. A drag still held by the finger is left alone.
TEST(PlayerControllerSteal, TheStealsEndLetsGoOfTheDragItHeld) {
  using Quillmoor::Scripts::Utils::GlobalEvents;
  for (const bool lifted : {true, false}) {
    SCOPED_TRACE(lifted ? "lifted" : "held");
    PlayerWorld p;
    Settle(p);
    p.BeginJoystickDrag(kStick);
    p.MoveTo(0, kStick + glm::vec2(0.0f, 100.0f));
    p.Frames(1);
    Global::voryet = true;
    // With the finger up the drag would normally be reset; voryet keeps beginPos until the steal
    // ends.
    if (lifted) p.Lift(0, kStick + glm::vec2(0.0f, 100.0f));
    p.Frames(1);
    EXPECT_NE(p.joystick->beginPos, glm::vec2(0.0f)) << "held through the steal";
    Global::voryet = false;
    // The handler runs inside Call, so the result can be checked without a frame. It resets the
    // drag only if the finger is gone.
    GlobalEvents<game::core::StealEnded>::Call(game::core::StealEnded{});
    EXPECT_EQ(p.joystick->beginPos == glm::vec2(0.0f), lifted);
    EXPECT_EQ(p.joystick->dragPos == glm::vec2(0.0f), lifted);
  }
}

TEST(PlayerControllerAnimation, BlendFollowsTheDragStrength) {
  struct Case {
    float dragPx;
    bool gruz, voryet;
    float blend;
    bool stay;
  };
  // Once he walks empty-handed, Blend is the drag over 200 px, at most 1: 150 px gives 0.75. A
  // load lifts the 100 px case from 0.5 to 1.4. Stealing gives 1.01 / 100 empty-handed and 0 with
  // a load.
  const Case cases[] = {
      {0.0f, false, false, 0.0f, true},    {2.0f, false, false, 0.0f, true},
      {100.0f, false, false, 0.5f, false}, {150.0f, false, false, 0.75f, false},
      {400.0f, false, false, 1.0f, false}, {100.0f, true, false, 1.4f, false},
      {100.0f, true, true, 0.0f, false},   {100.0f, false, true, 0.0101f, false},
  };
  for (const Case& c : cases) {
    PlayerWorld p;
    Settle(p);
    // Starts as true, so the last check can tell a cleared parameter from one left alone. This is
    // the animation's voryet, apart from Global::voryet.
    p.anim->SetBool("voryet", true);
    p.BeginJoystickDrag(kStick);
    p.MoveTo(0, kStick + glm::vec2(0.0f, c.dragPx));
    Global::gruz = c.gruz;
    Global::voryet = c.voryet;
    p.Frames(1);
    EXPECT_NEAR(p.anim->GetFloat("Blend"), c.blend, 1e-6f) << c.dragPx;
    EXPECT_EQ(p.anim->GetBool("stay"), c.stay) << c.dragPx;
    EXPECT_EQ(p.anim->GetBool("voryet"), c.stay) << c.dragPx;  // cleared only when walking
  }
}

TEST(PlayerControllerAnalytics, FirstDragReportsTheLevelStartOnce) {
  PlayerWorld p;
  // The current level number comes from this stored value, the original one from the scene index.
  p.w.settings.SetInt("LevelFake", 9);
  Settle(p);
  EXPECT_EQ(Analytics::_totalLevelStartCounter, 0);
  // The second drag must add neither a log line nor a count.
  for (int drag = 0; drag < 2; ++drag) {
    p.BeginJoystickDrag(kStick);
    p.MoveTo(0, kStick + glm::vec2(50.0f, 0.0f));
    p.Frames(1);
    p.Lift(0, kStick + glm::vec2(50.0f, 0.0f));
    p.Frames(1);
  }
  EXPECT_EQ(p.w.LogLinesStartingWith("StartAnalytics").size(), 1u);
  EXPECT_EQ(Analytics::_totalLevelStartCounter, 1);
  EXPECT_EQ(Analytics::LevelCurrentNumber, 9);
  EXPECT_EQ(Analytics::LevelOriginalNumber, PlayerWorld::kScene);
  EXPECT_EQ(Analytics::LevelDifficulty, "easy");
  EXPECT_TRUE(p.joystick->firstMove);
}

TEST(PlayerControllerCar, TouchingTheScreenBringsTheBurglarOutOfTheCar) {
  PlayerWorld p;
  Settle(p);
  // Puts him in the state he has inside the car: his object is off until a touch.
  p.burglar->SetActive(false);
  p.Frames(1);
  p.BeginJoystickDrag(kStick);
  EXPECT_TRUE(p.burglar->activeSelf());
}

}  // namespace
