/*
 * Checks the exact sweep and penetration of an upright capsule against boxes, spheres and
 * capsules, using contacts worked out by hand. Two tables of cases each feed one parameterised
 * test, and Box and Round build the bodies for both. Either function returns nested optionals: an
 * empty outer one means the body is not handled, for instance because it is tilted, while an empty
 * inner one means there is no contact. The moving capsule has the same size throughout, so
 * expected values can be derived from the body and the path alone.
 */
#include "engine/physics/internal/upright_capsule.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

const float kHalfRoot2 = std::sqrt(0.5f);
// Component of a unit normal that leans equally along all three axes, as at a box corner;
// kHalfRoot2 does the same for two axes, as at an edge.
const float kInvRoot3 = 1.0f / std::sqrt(3.0f);

// Pitch is applied first and yaw second, since the right-hand quaternion acts first. The position
// keeps its default, and the expected values count on the body being centred on the origin.
BodyDesc Box(glm::vec3 half, float yawDegrees = 0.0f, float pitchDegrees = 0.0f) {
  BodyDesc d;
  d.shape.kind = ShapeKind::Box;
  d.shape.halfExtents = half;
  d.rotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
               glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1, 0, 0));
  return d;
}

// The height includes both caps, so 1.8 with radius 0.4 reaches from y = -0.9 to 0.9. Axis 1
// stands the shape along y and 0 lays it along x, which the sweep declines.
BodyDesc Round(ShapeKind kind, float radius, float height, int axis = 1) {
  BodyDesc d;
  d.shape.kind = kind;
  d.shape.radius = radius;
  d.shape.height = height;
  d.shape.axis = axis;
  return d;
}

// A capsule of radius 0.5 and core half length 0.5 (height 2), unless a case says otherwise.
struct SweepCase {
  // Used as the test's name, so it must be unique in its table and made of letters and digits.
  std::string name;
  BodyDesc body;
  glm::vec3 from, motion;
  bool simple;              // the body is one the exact sweep handles
  std::optional<float> at;  // fraction of the first contact; empty: no contact
  glm::vec3 normal{0.0f};
  // NaN, the default, skips the check. Two upright sides can meet along a whole line, where no
  // single height is the right one.
  float pointY = NAN;  // height of the contact point, when it is fixed
};

class Sweeps : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweeps, FindTheFirstContact) {
  const SweepCase& c = GetParam();
  const auto result = SweepUprightCapsule({c.from, 0.5f, 0.5f}, c.motion, c.body);
  ASSERT_EQ(result.has_value(), c.simple);
  // The outer optional is empty for these bodies, so nothing below may dereference it.
  if (!c.simple) return;
  ASSERT_EQ(result->has_value(), c.at.has_value());
  if (!c.at) return;
  const SweepContact& hit = **result;
  EXPECT_NEAR(hit.fraction, *c.at, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  if (!std::isnan(c.pointY)) {
    EXPECT_NEAR(hit.point.y, c.pointY, 1e-4f);
  }
}

// A fraction is the distance travelled before contact over the length of the motion: in BoxFace
// the centre stops at z = -1.5, so 3.5 / 10 = 0.35. In LowStepIsTouchedAtItsTopEdge the lower core
// end is at y = 0.4, 0.3 above the step, so contact comes sqrt(0.25 - 0.09) = 0.4 short of its
// face, at 3.6 / 10. A capsule that already touches gets a contact at 0 only when it moves
// inwards; moving away or along the face gives none. A box on its side is still handled, as a 90
// degree pitch leaves its faces square to the axes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sweeps,
    ::testing::Values(
        SweepCase{"BoxFace", Box({1, 1, 1}), {0, 0, -5}, {0, 0, 10}, true, 0.35f, {0, 0, -1}},
        SweepCase{"BoxVerticalEdge",
                  Box({1, 1, 1}),
                  {-5, 0, -5},
                  {10, 0, 10},
                  true,
                  (4.0f - 0.5f * kHalfRoot2) / 10.0f,
                  {-kHalfRoot2, 0, -kHalfRoot2}},
        SweepCase{"LandsOnBoxTop",
                  Box({1, 1, 1}),
                  {0.3f, 5, 0},
                  {0, -10, 0},
                  true,
                  0.3f,
                  {0, 1, 0},
                  1.0f},
        SweepCase{"BoxCorner",
                  Box({1, 1, 1}),
                  {3, 3.5f, 3},
                  {-6, -6, -6},
                  true,
                  (2.0f - 0.5f * kInvRoot3) / 6.0f,
                  {kInvRoot3, kInvRoot3, kInvRoot3},
                  1.0f},
        SweepCase{"LowStepIsTouchedAtItsTopEdge",
                  Box({1, 0.1f, 1}),
                  {0, 0.9f, -5},
                  {0, 0, 10},
                  true,
                  0.36f,
                  {0, 0.6f, -0.8f},
                  0.1f},
        SweepCase{"YawedBoxEdge",
                  Box({1, 1, 1}, 45.0f),
                  {0, 0, -5},
                  {0, 0, 10},
                  true,
                  (5.0f - std::sqrt(2.0f) - 0.5f) / 10.0f,
                  {0, 0, -1}},
        SweepCase{"BoxLyingOnItsSide",
                  Box({1, 2, 1}, 0.0f, 90.0f),
                  {0, 0, -5},
                  {0, 0, 10},
                  true,
                  0.25f,
                  {0, 0, -1}},
        SweepCase{"TiltedBoxIsLeftToBullet",
                  Box({1, 1, 1}, 0.0f, 30.0f),
                  {0, 0, -5},
                  {0, 0, 10},
                  false,
                  std::nullopt},
        SweepCase{"PassesBesideABox", Box({1, 1, 1}), {3, 0, -5}, {0, 0, 10}, true, std::nullopt},
        SweepCase{
            "TouchingAndGoingIn", Box({1, 1, 1}), {0, 0, -1.5f}, {0, 0, 1}, true, 0.0f, {0, 0, -1}},
        SweepCase{
            "TouchingAndGoingAway", Box({1, 1, 1}), {0, 0, -1.5f}, {0, 0, -1}, true, std::nullopt},
        SweepCase{
            "TouchingAndGoingAlong", Box({1, 1, 1}), {0, 0, -1.5f}, {1, 0, 0}, true, std::nullopt},
        SweepCase{"CapsuleSide",
                  Round(ShapeKind::Capsule, 0.4f, 1.8f),
                  {-5, 0.2f, 0},
                  {10, 0, 0},
                  true,
                  0.41f,
                  {-1, 0, 0}},
        SweepCase{"CapsuleBelow",
                  Round(ShapeKind::Capsule, 0.4f, 1.8f),
                  {0, 5, 0},
                  {0, -10, 0},
                  true,
                  0.31f,
                  {0, 1, 0},
                  0.9f},
        SweepCase{"LyingCapsuleIsLeftToBullet",
                  Round(ShapeKind::Capsule, 0.4f, 1.8f, 0),
                  {0, 5, 0},
                  {0, -10, 0},
                  false,
                  std::nullopt},
        SweepCase{"Sphere",
                  Round(ShapeKind::Sphere, 1.0f, 0.0f),
                  {0, 0, -5},
                  {0, 0, 10},
                  true,
                  0.35f,
                  {0, 0, -1}}),
    [](const auto& param_info) { return param_info.param.name; });

struct PenetrationCase {
  std::string name;
  BodyDesc body;
  glm::vec3 centre;
  float depth;  // 0: apart
  glm::vec3 normal{0.0f};
};

class Penetrations : public ::testing::TestWithParam<PenetrationCase> {};

TEST_P(Penetrations, PushOutTheShortestWay) {
  const PenetrationCase& c = GetParam();
  const auto result = UprightCapsulePenetration({c.centre, 0.5f, 0.5f}, c.body);
  ASSERT_TRUE(result.has_value());
  // A depth of 0 stands for no penetration, so mere touching has to give an empty inner optional.
  ASSERT_EQ(result->has_value(), c.depth > 0.0f);
  if (c.depth <= 0.0f) return;
  EXPECT_NEAR((*result)->depth, c.depth, 1e-4f);
  EXPECT_NEAR((*result)->normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR((*result)->normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR((*result)->normal.z, c.normal.z, 1e-4f);
}

// Depth is how far the capsule must move along the normal to come free. In CoreInsideTheBox the
// core is 0.2 from the face at x = 1, and the radius adds 0.5, giving 0.7. In StandingInTheFloor
// the capsule's lowest point is 1.4 - 1 = 0.4, which is 0.1 under the top at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Penetrations,
    ::testing::Values(
        PenetrationCase{"IntoAFace", Box({1, 1, 1}), {0, 0, -1.25f}, 0.25f, {0, 0, -1}},
        PenetrationCase{"TouchingIsApart", Box({1, 1, 1}), {0, 0, -1.5f}, 0.0f},
        PenetrationCase{"CoreInsideTheBox", Box({1, 1, 1}), {0.8f, 0, 0}, 0.7f, {1, 0, 0}},
        PenetrationCase{"StandingInTheFloor", Box({10, 0.5f, 10}), {0, 1.4f, 0}, 0.1f, {0, 1, 0}},
        PenetrationCase{
            "IntoACapsule", Round(ShapeKind::Capsule, 0.4f, 1.8f), {0.8f, 0, 0}, 0.1f, {1, 0, 0}}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace engine::physics
