#pragma once
// Exact sweeps and penetrations of an upright (Y axis) capsule against the commonest bodies,
// without Bullet's convex casts: spheres, capsules standing upright, and boxes with one axis
// along the world's Y (walls, floors, furniture and other character capsules mostly are).
// Internal to the collision world; other bodies are left to Bullet.
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/internal/collision_world.h"
#include "engine/physics/internal/upright_body.h"

namespace engine::physics {

// Surfaces this close count as touching, as Bullet's casts do.
inline constexpr float kTouchDistance = 1e-3f;

struct SweepContact {
  float fraction = 0.0f;   // of the motion, 0..1
  glm::vec3 point{0.0f};   // on the body's surface
  glm::vec3 normal{0.0f};  // the body's surface normal there (unit)
};

// Empty when the body is not one of the simple kinds.
std::optional<UprightBody> UprightBodyOf(const BodyDesc& body);

// The first contact of `capsule` moving by `motion` with `body`. A body touched at the start
// counts (at fraction 0) only when the motion goes into it. Empty when the motion does not
// meet it.
std::optional<SweepContact> SweepUprightCapsule(const UprightCapsule& capsule, glm::vec3 motion,
                                                const UprightBody& body);
// The same for a body given by its description: outer empty when it is not a simple kind.
std::optional<std::optional<SweepContact>> SweepUprightCapsule(const UprightCapsule& capsule,
                                                               glm::vec3 motion,
                                                               const BodyDesc& body);

struct CapsulePenetration {
  glm::vec3 normal{0.0f};  // pushes the capsule out (unit)
  float depth = 0.0f;      // > 0
  glm::vec3 point{0.0f};   // on the body's surface, where the capsule reaches deepest
};

// True when `body` shows the same outline to an upright capsule (core half length
// `halfSegment`) whose centre is at any height from y0 to y1: the body is exactly upright and
// its upright sides, grown by the capsule's core, span all those heights. Sideways sweeps of
// the capsule at those heights then meet the body alike.
bool UprightSidesSpan(const UprightBody& body, float halfSegment, float y0, float y1);

// How deep `capsule` is in `body`; empty when they do not overlap.
std::optional<CapsulePenetration> UprightCapsulePenetration(const UprightCapsule& capsule,
                                                            const UprightBody& body);
// Whether UprightCapsulePenetration finds an overlap, without working out how deep.
bool UprightCapsuleOverlaps(const UprightCapsule& capsule, const UprightBody& body);
// The same for a body given by its description: outer empty when it is not a simple kind.
std::optional<std::optional<CapsulePenetration>> UprightCapsulePenetration(
    const UprightCapsule& capsule, const BodyDesc& body);

}  // namespace engine::physics
