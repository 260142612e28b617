/*
 * Checks RaySimpleBody against distances and normals worked out from the geometry of boxes,
 * spheres and capsules. Each RayCase pairs a body from Body with a ray and the expected answer,
 * and one parameterised test runs them all. The answer is two optionals deep: the outer is empty
 * when the shape is not handled, as the mesh test expects, and the inner is empty when the ray
 * misses.
 */
#include "engine/physics/internal/simple_ray.h"

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

// Fills the sizes for every kind at once, and the expected values below depend on them. The height
// includes both caps: 3 with radius 0.5 puts the core ends at y = 1 and -1 and the top at 1.5.
BodyDesc Body(ShapeKind kind, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0}) {
  BodyDesc d;
  d.shape.kind = kind;
  d.shape.halfExtents = {1, 1, 1};
  d.shape.radius = 0.5f;
  d.shape.height = 3.0f;
  d.position = position;
  d.rotation = rotation;
  return d;
}

glm::quat Turn(float degrees, glm::vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

struct RayCase {
  std::string name;
  BodyDesc body;
  glm::vec3 origin, dir;
  std::optional<float> distance;  // empty: the ray misses
  glm::vec3 normal{0.0f};
};

class Rays : public ::testing::TestWithParam<RayCase> {};

TEST_P(Rays, MeetTheSurfaceExactly) {
  const RayCase& c = GetParam();
  // Distances are measured along a unit direction, and SlantedIntoBoxFace supplies a longer one.
  // The reach of 20 is what makes BoxTooFar a miss, its near face being at 29.
  const auto result = RaySimpleBody(c.body, c.origin, glm::normalize(c.dir), 20.0f);
  ASSERT_TRUE(result.has_value());
  // Has to end the test on a mismatch, because the checks below dereference the inner optional.
  ASSERT_EQ(result->has_value(), c.distance.has_value());
  if (!c.distance) return;
  EXPECT_NEAR((*result)->distance, *c.distance, 1e-4f);
  EXPECT_NEAR((*result)->normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR((*result)->normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR((*result)->normal.z, c.normal.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rays,
    ::testing::Values(
        RayCase{"BoxFace",
                Body(ShapeKind::Box, {0, 0, 0}),
                {0.3f, 0.3f, -5},
                {0, 0, 1},
                4.0f,
                {0, 0, -1}},
        RayCase{"SlantedIntoBoxFace",
                Body(ShapeKind::Box, {0, 0, 0}),
                {0.3f, 0.3f, -5},
                {0, 0.1f, 1},
                4.0f * std::sqrt(1.01f),
                {0, 0, -1}},
        RayCase{"TurnedBoxEdgeOn",
                Body(ShapeKind::Box, {0, 0, 0}, Turn(45, {0, 1, 0})),
                {0.2f, 0, -5},
                {0, 0, 1},
                5.0f - std::sqrt(2.0f) + 0.2f,
                {std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
        RayCase{
            "StartsInsideBox", Body(ShapeKind::Box, {0, 0, 0}), {0, 0, 0}, {0, 0, 1}, std::nullopt},
        RayCase{"StartsOnBoxFace",
                Body(ShapeKind::Box, {0, 0, 0}),
                {0, 0, -1},
                {0, 0, 1},
                std::nullopt},
        RayCase{"BoxBehind", Body(ShapeKind::Box, {0, 0, 0}), {0, 0, 5}, {0, 0, 1}, std::nullopt},
        RayCase{"BoxTooFar", Body(ShapeKind::Box, {0, 0, 30}), {0, 0, 0}, {0, 0, 1}, std::nullopt},
        RayCase{
            "Sphere", Body(ShapeKind::Sphere, {0, 0, 0}), {0, 0, -5}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        RayCase{"StartsInsideSphere",
                Body(ShapeKind::Sphere, {0, 0, 0}),
                {0, 0.2f, 0},
                {0, 0, 1},
                std::nullopt},
        RayCase{"CapsuleSide",
                Body(ShapeKind::Capsule, {0, 0, 0}),
                {-5, 0.5f, 0},
                {1, 0, 0},
                4.5f,
                {-1, 0, 0}},
        RayCase{"CapsuleCap",
                Body(ShapeKind::Capsule, {0, 0, 0}),
                {0, 1.4f, -5},
                {0, 0, 1},
                4.7f,
                {0, 0.8f, -0.6f}},
        RayCase{"CapsuleFromAbove",
                Body(ShapeKind::Capsule, {0, 0, 0}),
                {0, 5, 0},
                {0, -1, 0},
                3.5f,
                {0, 1, 0}},
        RayCase{"CapsuleLyingAlongX",
                Body(ShapeKind::Capsule, {0, 0, 0}, Turn(90, {0, 0, 1})),
                {0.7f, 5, 0},
                {0, -1, 0},
                4.5f,
                {0, 1, 0}},
        RayCase{"StartsInsideCapsule",
                Body(ShapeKind::Capsule, {0, 0, 0}),
                {0, 0.9f, 0.1f},
                {0, 0, 1},
                std::nullopt}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(Rays, LeaveMeshesToBullet) {
  BodyDesc mesh = Body(ShapeKind::TriangleMesh, {0, 0, 0});
  EXPECT_FALSE(RaySimpleBody(mesh, {0, 0, -5}, {0, 0, 1}, 20.0f).has_value());
}

}  // namespace
}  // namespace engine::physics
