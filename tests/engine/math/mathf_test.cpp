/*
 * Checks the scalar, angle, damping, vector and quaternion helpers, with angles in degrees. The
 * damping functions take the velocity by reference and update it, so a loop must hand the same
 * variable to each call. Most expected values are exact results worked out by hand, while the
 * damping loops check properties such as no overshoot.
 */
#include "engine/math/mathf.h"

#include <cmath>

#include <gtest/gtest.h>

namespace engine::mathf {
namespace {

// For `DeltaAngle`, `expected` is the signed turn that leads from `a` to `b`.
struct AngleCase {
  float a, b, expected;
};

// The result lies from 0 up to but not including the length: 720 gives 0, and -370 gives 350 where
// a plain remainder would give -10.
TEST(Repeat, WrapsNegativeAndLargeValuesIntoRange) {
  const struct {
    float t, length, expected;
  } cases[] = {
      {0, 360, 0},   {370, 360, 10},  {-10, 360, 350},    {-370, 360, 350},
      {720, 360, 0}, {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.expected) << c.t << " mod " << c.length;
  }
}

// The turn lies above -180 and up to 180. From 350 to 10 the difference of -340 wraps to 20, and a
// half turn reads as +180 from either side.
TEST(DeltaAngle, TakesTheShortWayRound) {
  const AngleCase cases[] = {
      {0, 90, 90},   {0, 270, -90},  {350, 10, 20}, {10, 350, -20},
      {0, 180, 180}, {0, -180, 180}, {720, 45, 45}, {-45, 45, 90},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(DeltaAngle(c.a, c.b), c.expected) << c.a << " -> " << c.b;
  }
}

// The result is the start plus part of the short turn and is not wrapped: 350 + 20 * 0.5 = 360,
// and 10 - 20 * 0.5 = 0.
TEST(LerpAngle, CrossesZeroInsteadOfGoingRound) {
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.5f), 0.0f);
  EXPECT_FLOAT_EQ(LerpAngle(0, 90, 2.0f), 90.0f);  // t clamped
}

TEST(ScalarHelpers, ClampLerpInverseLerpMoveTowards) {
  EXPECT_EQ(Clamp(5, 0, 3), 3);
  EXPECT_EQ(Clamp(-1, 0, 3), 0);
  EXPECT_EQ(Clamp(7, 0, 6), 6);
  EXPECT_FLOAT_EQ(Clamp01(1.5f), 1);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3);
  EXPECT_FLOAT_EQ(Lerp(2, 4, -1), 2);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
  // An empty range gives 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0);
  EXPECT_FLOAT_EQ(InverseLerp(2, 4, 9), 1);
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(MoveTowards(0, -10, 3), -3);
  EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355);
  // The target is 20 degrees away, so a step of 30 reaches it and returns 10 itself, not 370.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10);
  // Zero counts as positive.
  EXPECT_EQ(Sign(0), 1);
  EXPECT_EQ(Sign(-0.5f), -1);
  EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Approximately(0.0f, 0.0f));
}

TEST(SmoothDamp, ConvergesWithoutOvershootForManySpringTimes) {
  const struct {
    float from, to, smoothTime, dt;
  } cases[] = {
      {0, 10, 0.3f, 1 / 60.0f}, {10, 0, 0.3f, 1 / 60.0f}, {0, 10, 0.05f, 0.1f},
      {0, 10, 1.0f, 0.02f},     {-5, 5, 0.0f, 1 / 30.0f}, {100, 101, 2.0f, 0.5f},
  };
  for (const auto& c : cases) {
    float x = c.from, v = 0;
    // Lets one comparison serve both directions: going from 10 to 0 the factor is -1, so the
    // product stays at or below zero while x is still above the target.
    float direction = c.to > c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 2000; ++i) {
      x = SmoothDamp(x, c.to, v, c.smoothTime, INFINITY, c.dt);
      ASSERT_LE((x - c.to) * direction, 0.0f) << "overshoot at step " << i;
    }
    EXPECT_NEAR(x, c.to, 1e-3f) << c.from << " -> " << c.to << " in " << c.smoothTime;
  }
}

TEST(SmoothDamp, MaxSpeedLimitsTheStep) {
  float x = 0, v = 0;
  for (int i = 0; i < 60; ++i) {
    float before = x;
    x = SmoothDamp(x, 1000, v, 0.1f, 5.0f, 1 / 60.0f);
    // At 5 units a second, a step of 1/60 s may cover 0.0833 units, however far away the target
    // is; the small extra allows for float rounding.
    EXPECT_LE(x - before, 5.0f / 60.0f + 1e-5f);
  }
}

// A velocity found by dividing by the time step would be 0/0 here, and the NaN would spoil later
// calls that reuse `v`.
TEST(SmoothDamp, ZeroDeltaTimeLeavesValueAndFiniteVelocity) {
  float v = 0;
  EXPECT_FLOAT_EQ(SmoothDamp(3, 3, v, 0.2f, INFINITY, 0), 3);
  EXPECT_TRUE(std::isfinite(v));
}

TEST(SmoothDampAngle, TurnsTheShortWay) {
  float angle = 350, v = 0;
  angle = SmoothDampAngle(angle, 10, v, 0.2f, INFINITY, 1 / 60.0f);
  EXPECT_GT(angle, 350.0f);  // heading up through 360, not down through 180
  for (int i = 0; i < 600; ++i) angle = SmoothDampAngle(angle, 10, v, 0.2f, INFINITY, 1 / 60.0f);
  // The angle may end near 370, so it is compared as a turn, where 370 and 10 are equal.
  EXPECT_NEAR(DeltaAngle(angle, 10), 0, 1e-3f);
}

TEST(VectorSmoothDamp, ConvergesWithoutPassingTheTarget) {
  glm::vec3 x(0), v(0), target(3, 0, 4);
  for (int i = 0; i < 1000; ++i) {
    x = SmoothDamp(x, target, v, 0.25f, INFINITY, 1 / 60.0f);
    // The path starts at the origin, so the dot product stays negative until x crosses the plane
    // through the target.
    ASSERT_LE(glm::dot(x - target, target), 1e-4f);
  }
  EXPECT_NEAR(glm::length(x - target), 0, 1e-3f);
}

void ExpectVecNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(LookRotation, PutsZAlongForwardAndYUp) {
  // None of these is vertical, so a level right axis exists for each; some are not of unit length.
  const glm::vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0},
                                  {1, 0, 1}, {0, 1, 1}, {3, -2, 1}};
  for (const auto& d : directions) {
    glm::quat q = LookRotation(d);
    glm::vec3 f = glm::normalize(d);
    ExpectVecNear(q * glm::vec3(0, 0, 1), f);
    glm::vec3 right = q * glm::vec3(1, 0, 0);
    EXPECT_NEAR(right.y, 0, 1e-5f);  // no roll: right stays level
    EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0);
  }
  // Facing +X is a yaw of +90 degrees.
  glm::quat yaw = AngleAxis(90, {0, 1, 0});
  EXPECT_NEAR(Angle(LookRotation({1, 0, 0}), yaw), 0, 1e-3f);
  ExpectVecNear(yaw * glm::vec3(0, 0, 1), {1, 0, 0});
}

// A vertical direction is parallel to the up axis, so their cross product is zero and gives no
// right axis. A zero direction gives the identity, whose w is 1.
TEST(LookRotation, StraightUpAndZeroStayFinite) {
  glm::quat up = LookRotation({0, 1, 0});
  ExpectVecNear(up * glm::vec3(0, 0, 1), {0, 1, 0});
  glm::quat none = LookRotation({0, 0, 0});
  EXPECT_FLOAT_EQ(none.w, 1);
}

TEST(Quaternions, RotateTowardsStepsByAtMostTheGivenAngle) {
  // The w component comes first, so this is the identity.
  glm::quat from(1, 0, 0, 0);
  glm::quat to = AngleAxis(90, {0, 1, 0});
  glm::quat step = RotateTowards(from, to, 30);
  EXPECT_NEAR(Angle(from, step), 30, 1e-2f);
  // A limit of 200 exceeds the 90 degrees to go, and the turn stops at the target.
  EXPECT_NEAR(Angle(RotateTowards(from, to, 200), to), 0, 1e-3f);
  EXPECT_NEAR(Angle(Slerp(from, to, 0.5f), AngleAxis(45, {0, 1, 0})), 0, 1e-2f);
  EXPECT_NEAR(Angle(Slerp(from, to, 3.0f), to), 0, 1e-3f);
}

TEST(Vectors, AngleMoveTowardsClampMagnitude) {
  EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)), 90, 1e-4f);
  EXPECT_NEAR(Angle(glm::vec3(1, 0, 0), glm::vec3(-2, 0, 0)), 180, 1e-3f);
  EXPECT_EQ(Angle(glm::vec3(0), glm::vec3(1, 0, 0)), 0);
  ExpectVecNear(MoveTowards(glm::vec3(0), glm::vec3(10, 0, 0), 4), {4, 0, 0});
  ExpectVecNear(MoveTowards(glm::vec3(0), glm::vec3(1, 0, 0), 4), {1, 0, 0});
  // The length is 5, so each component is divided by 5; the next vector, of length 0.5, is within
  // the limit and stays unchanged.
  ExpectVecNear(ClampMagnitude({3, 0, 4}, 1), {0.6f, 0, 0.8f});
  ExpectVecNear(ClampMagnitude({0.3f, 0, 0.4f}, 1), {0.3f, 0, 0.4f});
}

}  // namespace
}  // namespace engine::mathf
