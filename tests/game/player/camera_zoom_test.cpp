// Zoom: the follow camera stands the orbit camera's smoothed distance (2 to 7) from the burglar
// along the ground, on the line it stands on without zoom, with the same rotation.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/player/camera_fallow.h"
#include "tests/game/player/player_world.h"

namespace {

using test::PlayerWorld;

constexpr glm::vec2 kFinger = PlayerWorld::kOrbitCentre;

// The levels' camera: 7 behind and 9 above the burglar, the orbit camera starting at its widest.
struct ZoomWorld : PlayerWorld {
  game::player::CameraFallow* follow = nullptr;
  glm::vec2 a = kFinger - glm::vec2(100.0f, 0.0f);
  glm::vec2 b = kFinger + glm::vec2(100.0f, 0.0f);

  ZoomWorld() {
    follow = camera->object().AddComponent<game::player::CameraFallow>();
    follow->target = model;
    follow->distance = 7.0f;
    follow->height = 9.0f;
    follow->y = 1.0f;
    orbit->distance = 7.0f;
  }
  glm::vec3 Offset() const { return camera->transform().position() - BurglarAt(); }
  float Ground() const { return glm::length(glm::vec2(Offset().x, Offset().z)); }
  // Both fingers move `step` pixels apart (negative: together) in each of `events` frames.
  void Pinch(float step, int events) {
    for (int i = 0; i < events; ++i) {
      a.x -= step;
      b.x += step;
      MoveTo(0, a);
      MoveTo(1, b);
      Frames(1);
    }
  }
};

TEST(CameraZoom, PinchMovesTheFollowCameraWithinTwoAndSevenAlongItsOwnLine) {
  ZoomWorld z;
  z.Frames(240);  // the height has settled
  EXPECT_NEAR(z.Ground(), 7.0f, 1e-3f);
  const glm::vec3 line = glm::normalize(z.Offset());
  EXPECT_NEAR(line.y / glm::length(glm::vec2(line.x, line.z)), 9.0f / 7.0f, 1e-3f);

  z.Touch(0, z.a);
  z.Touch(1, z.b);
  z.Frames(1);
  struct Stage {
    const char* what;
    float step;      // [Units: px] per finger and event
    float distance;  // where the zoom ends
  };
  const Stage stages[] = {
      {"fingers apart: closer, down to 2", 6.0f, 2.0f},
      {"fingers together: farther, up to 7", -3.0f, 7.0f},
      {"apart a little: 0.2 closer per event (two a frame)", 2.0f, 5.0f},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    z.Pinch(s.step, s.step == 2.0f ? 5 : 30);
    EXPECT_FLOAT_EQ(z.orbit->targetDistance, s.distance);
    // Smoothed over 0.3 s of game time: on the way, never outside 2..7, then there.
    for (int frame = 0; frame < 120; ++frame) {
      z.Frames(1);
      ASSERT_GE(z.Ground(), 2.0f - 1e-3f) << frame;
      ASSERT_LE(z.Ground(), 7.0f + 1e-3f) << frame;
    }
    EXPECT_NEAR(z.Ground(), s.distance, 1e-2f);
    EXPECT_NEAR(glm::dot(glm::normalize(z.Offset()), line), 1.0f, 1e-5f) << "same line";
  }
}

TEST(CameraZoom, LeavesTheCameraRotationAndSoTheSteeringAsWithoutZoom) {
  // Two equal worlds, the burglar walking; one is zoomed in by a pinch. The camera's rotation
  // (which turns the joystick's directions) and the burglar's path stay the same to the bit.
  ZoomWorld zoomed, plain;
  for (ZoomWorld* z : {&zoomed, &plain}) {
    z->Frames(1);
    z->BeginJoystickDrag(PlayerWorld::kJoystickCentre + glm::vec2(0.0f, 60.0f), 2);
    z->MoveTo(2, PlayerWorld::kJoystickCentre + glm::vec2(120.0f, 150.0f));
  }
  zoomed.Touch(0, zoomed.a);
  zoomed.Touch(1, zoomed.b);
  for (int frame = 0; frame < 90; ++frame) {
    zoomed.Pinch(4.0f, 1);
    plain.Frames(1);
    ASSERT_EQ(zoomed.camera->transform().rotation(), plain.camera->transform().rotation()) << frame;
    ASSERT_EQ(zoomed.BurglarAt(), plain.BurglarAt()) << frame;
  }
  EXPECT_GT(glm::length(zoomed.BurglarAt()), 1.0f) << "he walked";
  EXPECT_LT(zoomed.Ground(), plain.Ground() - 2.0f) << "zoomed in";
}

}  // namespace
