#pragma once
// Exact overlap tests for the commonest pairs, without Bullet's contact machinery: sphere and
// sphere, sphere and box (any rotation), two boxes whose axes line up with the world's (walls,
// floors and volumes mostly do), and an upright capsule (a character) against a sphere, another
// upright capsule or a box with one axis upright. Internal to the collision world.
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/internal/collision_world.h"

namespace engine::physics {

struct UprightBody;

// True when `a` and `b` overlap (touching is not overlapping), with the deepest contact point
// and the normal from b toward a. Empty when the pair is not one of the simple kinds.
// `uprightA` and `uprightB` are what UprightBodyOf makes of each (null when it makes nothing),
// kept by the caller so that they are not worked out again for every pair.
std::optional<bool> SimpleOverlap(const BodyDesc& a, const UprightBody* uprightA, const BodyDesc& b,
                                  const UprightBody* uprightB, glm::vec3& point, glm::vec3& normal);

// Whether SimpleOverlap finds `a` and `b` overlapping, without the contact, for the pairs with
// an upright capsule (the commonest, and the dearest to work out in full); empty for the others.
std::optional<bool> SimpleOverlapOfCapsule(const BodyDesc& a, const UprightBody* uprightA,
                                           const BodyDesc& b, const UprightBody* uprightB);

}  // namespace engine::physics
