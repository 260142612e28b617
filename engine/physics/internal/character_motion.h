#pragma once
// Moving an upright capsule through a CollisionWorld by sweeps: the motion behind the
// CharacterMover component, kept apart from scene objects so it can be tested on its own.
//
// One move is three sweeps: up (the upward part of the motion), sideways with sliding along what
// is hit, and down (the downward part; while walking on the ground it also follows the ground
// down to `stepOffset` below). The capsule stops `skinWidth` short of surfaces, so sweeps start
// clear of contact and nothing is tunnelled through at any speed. A surface steeper than
// `slopeLimit`, or touched higher than `stepOffset` above the capsule's foot, is a wall. When a
// wall blocks a walk on the ground, the move is tried again raised by `stepOffset` and kept if
// it gets further and lands no more than `stepOffset` higher, on walkable ground.
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

#include "engine/physics/internal/collision_world.h"

namespace engine::physics {

enum CollisionFlags : uint8_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

struct CapsuleMotion {
  float radius = 0.5f;       // [Units: world units] [Limit: > 0]
  float height = 2.0f;       // [Units: world units] end to end [Limit: >= 2 radius]
  float stepOffset = 0.3f;   // [Units: world units] highest step climbed [Limit: >= 0]
  float slopeLimit = 45.0f;  // [Units: degrees] steepest walkable slope [Limit: 0..90]
  // CosineOfSlopeLimit(slopeLimit) when the caller keeps it from move to move; NaN: worked out.
  float slopeLimitCosine = std::numeric_limits<float>::quiet_NaN();
  float skinWidth = 0.08f;   // [Units: world units] gap kept to surfaces [Limit: > 0]
  bool wasGrounded = false;  // the previous move ended on the ground (steps are climbed then)
  QueryFilter filter;        // what blocks the capsule (triggers never do)
};

// The cosine of a slope limit clamped to 0..90 degrees: surfaces whose normals lean further
// from up than this are walls.
float CosineOfSlopeLimit(float slopeLimit);

struct MotionResult {
  glm::vec3 centre{0.0f};  // capsule centre after the move
  uint8_t flags = kCollidedNone;
  bool grounded() const { return (flags & kCollidedBelow) != 0; }
};

// `scratch`, when given, holds the bodies gathered near the capsule during the move, so that
// many moves in a row reuse its room.
MotionResult MoveCapsule(const CollisionWorld& world, const CapsuleMotion& motion, glm::vec3 centre,
                         glm::vec3 delta, NearBodies* scratch = nullptr);

}  // namespace engine::physics
