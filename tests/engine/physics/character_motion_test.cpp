/*
 * Drives MoveCapsule through small worlds of boxes and checks where the capsule ends up and which
 * flags it reports. Each test builds its own Course, adds obstacles, then moves the capsule either
 * once or frame by frame. The centre and grounded state of one move are the input of the next, so
 * the order of moves within a test matters. Climbing steps and slopes are parameterised, with each
 * case saying whether the capsule should get up.
 */
#include "engine/physics/internal/character_motion.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine::physics {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// A floor with its top at y = 0 and whatever each case adds, and a capsule of radius 0.5,
// height 2 standing on it at the origin.
struct Course {
  CollisionWorld world;
  CapsuleMotion motion;
  glm::vec3 centre{0.0f, 1.0f + 0.08f, 0.0f};  // resting one skin above the floor
  // Serves as both order and user of each box. The floor takes 1 in the constructor, so the first
  // box a test adds is 2.
  uint64_t next = 1;

  Course() {
    Box({0, -0.5f, 0}, {40, 1, 40});
    motion.radius = 0.5f;
    motion.height = 2.0f;
    motion.stepOffset = 0.3f;
    motion.slopeLimit = 45.0f;
    motion.skinWidth = 0.08f;
    motion.wasGrounded = true;
  }
  // `size` is the full extent, halved for the shape: the floor, 1 thick and centred at y = -0.5,
  // has its top at 0.
  void Box(glm::vec3 centreOfBox, glm::vec3 size, glm::quat rotation = {1, 0, 0, 0}) {
    BodyDesc d;
    d.shape.kind = ShapeKind::Box;
    d.shape.halfExtents = size * 0.5f;
    d.position = centreOfBox;
    d.rotation = rotation;
    d.order = d.user = static_cast<uint32_t>(next++);
    world.Add(d);
  }
  // Moves once per frame at `velocity` for `seconds`; returns the flags of the last move.
  uint8_t Walk(glm::vec3 velocity, float seconds) {
    uint8_t flags = 0;
    // Rounded, because a float quotient landing just under a whole number would lose a frame if
    // truncated.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i)
      flags = Move(velocity * kDt);
    return flags;
  }
  uint8_t Move(glm::vec3 delta) {
    const MotionResult r = MoveCapsule(world, motion, centre, delta);
    centre = r.centre;
    // The next move starts from this state, as a game's frame loop would carry it.
    motion.wasGrounded = r.grounded();
    return r.flags;
  }
  float bottom() const { return centre.y - 1.0f; }
};

TEST(CharacterMotion, SlidesAlongAWall) {
  Course c;
  c.Box({0, 1, 2}, {20, 2, 0.2f});  // wall face at z = 1.9
  c.Walk(glm::normalize(glm::vec3(1, 0, 1)) * 4.0f, 2.0f);
  EXPECT_LE(c.centre.z, 1.9f - 0.5f + 1e-3f);
  // The 0.1 of slack leaves room for the skin of 0.08 between capsule and wall.
  EXPECT_GT(c.centre.z, 1.9f - 0.5f - 0.1f);
  EXPECT_GT(c.centre.x, 4.5f) << "kept most of the motion along the wall";
}

TEST(CharacterMotion, NeverPassesAThinWall) {
  // At 600 one frame covers 10 units, so a single move spans the whole wall, which is 0.1 thick.
  const float speeds[] = {5.0f, 20.0f, 60.0f, 600.0f};
  for (float speed : speeds) {
    Course c;
    c.Box({0, 1, 5}, {20, 2, 0.1f});
    c.Walk({0, 0, speed}, 1.0f);
    EXPECT_LT(c.centre.z, 5.0f - 0.05f - 0.5f + 1e-3f) << "speed " << speed;
    EXPECT_GT(c.centre.z, 4.2f) << "speed " << speed;
  }
  Course c;
  c.Box({0, 1, 5}, {20, 2, 0.1f});
  EXPECT_NE(c.Move({0, 0, 1000}) & kCollidedSides, 0);
  EXPECT_LT(c.centre.z, 4.45f + 1e-3f);
}

struct StepCase {
  const char* name;
  float height;
  bool climbs;
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, ClimbsOnlyUpToTheStepOffset) {
  const StepCase& s = GetParam();
  Course c;
  c.Box({0, s.height * 0.5f, 7}, {4, s.height, 10});  // its near face at z = 2
  // Six units of walking, enough to be well onto the block or to press against its face at z = 2.
  c.Walk({0, 0, 3}, 2.0f);
  if (s.climbs) {
    EXPECT_NEAR(c.bottom(), s.height + c.motion.skinWidth, 0.02f);
    EXPECT_GT(c.centre.z, 2.5f);
    EXPECT_TRUE(c.motion.wasGrounded);
  } else {
    EXPECT_NEAR(c.bottom(), c.motion.skinWidth, 0.02f);
    EXPECT_LT(c.centre.z, 2.0f - 0.5f + 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Steps,
                         ::testing::Values(StepCase{"Low", 0.2f, true},
                                           StepCase{"JustUnderTheOffset", 0.28f, true},
                                           StepCase{"High", 0.45f, false},
                                           StepCase{"Wall", 1.5f, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct SlopeCase {
  const char* name;
  float degrees;
  bool climbs;
};

class Slopes : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(Slopes, ClimbsOnlyWalkableSlopes) {
  const SlopeCase& s = GetParam();
  Course c;
  // A long ramp rising toward +Z from its foot at z = 2.
  const float len = 10.0f, rad = glm::radians(s.degrees);
  // The negative angle about X lifts the +Z end of the box.
  const glm::quat tilt = glm::angleAxis(-rad, glm::vec3(1, 0, 0));
  const glm::vec3 mid(0, std::sin(rad) * len * 0.5f, 2 + std::cos(rad) * len * 0.5f);
  // `mid` lies on the ramp's top face, so the centre goes half the thickness below it along the
  // ramp's own down, keeping the foot at y = 0, z = 2.
  c.Box(mid + tilt * glm::vec3(0, -0.25f, 0), {4, 0.5f, len}, tilt);
  c.Walk({0, 0, 3}, 3.0f);
  if (s.climbs)
    EXPECT_GT(c.bottom(), 1.0f) << "up the ramp";
  else
    EXPECT_LT(c.bottom(), 0.4f) << "held at its foot";
}

INSTANTIATE_TEST_SUITE_P(Cases, Slopes,
                         ::testing::Values(SlopeCase{"Gentle", 20.0f, true},
                                           SlopeCase{"AtTheLimit", 40.0f, true},
                                           SlopeCase{"Steep", 60.0f, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CharacterMotion, FallsUnderTheCallersGravityAndLands) {
  Course c;
  c.centre.y = 4.0f;
  c.motion.wasGrounded = false;
  int frames = 0;
  uint8_t flags = 0;
  while (frames < 600 && !(flags & kCollidedBelow)) {
    flags = c.Move({0, -10.0f * kDt, 0});  // what the game does while not grounded
    ++frames;
  }
  EXPECT_NE(flags & kCollidedBelow, 0);
  EXPECT_NEAR(c.bottom(), c.motion.skinWidth, 0.02f);
  // The fall is at constant speed: 2.92 units at 1/6 per frame is about 18 frames.
  EXPECT_NEAR(frames, 3.0f / (10.0f * kDt), 2.0f);
  // Standing still stays grounded.
  EXPECT_NE(c.Move({0, 0, 0}) & kCollidedBelow, 0);
}

TEST(CharacterMotion, WalksOffALedgeThenFallsUnderTheCallersGravity) {
  Course c;
  c.Box({0, 1, 0}, {4, 2, 4});  // a block to stand on, top at y = 2
  c.centre = {0, 3.08f, 0};
  // Three units with no downward part, carrying the centre past the rim at z = 2 by more than the
  // radius.
  c.Walk({0, 0, 3}, 1.0f);
  EXPECT_GT(c.centre.z, 2.5f);
  EXPECT_FALSE(c.motion.wasGrounded);
  EXPECT_GT(c.bottom(), 1.8f) << "it rolls over the rim a little, it does not sink";
  for (int i = 0; i < 120 && !c.motion.wasGrounded; ++i) c.Move({0, -10.0f * kDt, 0});
  EXPECT_TRUE(c.motion.wasGrounded);
  EXPECT_NEAR(c.bottom(), c.motion.skinWidth, 0.02f);
}

TEST(CharacterMotion, IsPushedOutOfWhatMovedIntoIt) {
  Course c;
  c.Box({0, 1, 0.6f}, {4, 2, 0.4f});  // overlaps the capsule by 0.1 from +Z
  c.Move({0, 0, 0});
  // The box's near face is at z = 0.4, so the centre ends near -0.1; the tolerance is tighter than
  // the skin.
  EXPECT_NEAR(c.centre.z, 0.4f - 0.5f, 0.01f);
}

TEST(CharacterMotion, IgnoresWhatItsFilterSkips) {
  Course c;
  c.Box({0, 1, 2}, {20, 2, 0.2f});
  // User 2 is the wall; the floor, user 1, still holds the capsule.
  c.motion.filter.ignore = [](uint32_t user) { return user == 2; };
  c.Walk({0, 0, 3}, 1.0f);
  EXPECT_GT(c.centre.z, 2.5f);
}

}  // namespace
}  // namespace engine::physics
