#pragma once
// CharacterMover: an upright capsule moved by code (Move) that slides along walls, climbs steps
// up to `stepOffset`, keeps off slopes steeper than `slopeLimit` and never passes through solid
// colliders, however far one Move goes (it sweeps, it does not jump). It is a collider itself:
// triggers it enters report it, and its contacts with solid colliders are reported to both
// objects (OnCollisionEnter). It ignores colliders on its own object and below it, and layers the
// collision matrix keeps apart from its object's layer. Gravity is the caller's: move down.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/collider.h"

namespace engine {

enum CollisionFlags : uint8_t {
  kCollidedNone = 0,
  kCollidedSides = 1u << 0,
  kCollidedAbove = 1u << 1,
  kCollidedBelow = 1u << 2,
};

class CharacterMover final : public Collider {
 public:
  CharacterMover() : Collider(Kind::Character) {}
  float radius = 0.5f;  // [Units: object space, times the larger horizontal scale] [Limit: > 0]
  float height = 2.0f;  // [Units: object space, times the vertical scale] end to end, caps included
  float stepOffset = 0.3f;   // [Units: world units] highest step climbed [Limit: >= 0]
  float slopeLimit = 45.0f;  // [Units: degrees] steepest slope walked up [Limit: 0..90]
  float skinWidth = 0.08f;   // [Units: world units] gap kept to surfaces [Limit: > 0]

  static void Reflect(TypeBuilder<CharacterMover>& t);

  // Moves the object by `delta` (world units) as far as the world allows; returns what was hit.
  uint8_t Move(glm::vec3 delta);
  bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
  uint8_t collisionFlags() const { return flags_; }
  // Distance moved by the last Move over the frame's delta time [Units: world units / s].
  glm::vec3 velocity() const { return velocity_; }

 private:
  friend class PhysicsWorld;  // writes the outcome of each move
  uint8_t flags_ = kCollidedNone;
  glm::vec3 velocity_{0.0f};
};

}  // namespace engine
