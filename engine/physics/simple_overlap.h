#pragma once
// Exact overlap tests for the commonest pairs, without Bullet's contact machinery: sphere and
// sphere, sphere and box (any rotation), two boxes whose axes line up with the world's (walls,
// floors and volumes mostly do), and an upright capsule (a character) against a sphere, another
// upright capsule or a box with one axis upright. Internal to the collision world.
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/collision_world.h"

namespace engine::physics {

// True when `a` and `b` overlap (touching is not overlapping), with the deepest contact point
// and the normal from b toward a. Empty when the pair is not one of the simple kinds.
std::optional<bool> SimpleOverlap(const BodyDesc& a, const BodyDesc& b, glm::vec3& point,
                                  glm::vec3& normal);

}  // namespace engine::physics
