#pragma once
// Exact ray tests against boxes, spheres and capsules (any rotation), without Bullet's convex
// casts. As with Bullet's ray tests, a ray starting inside a body, or on its surface, does not
// meet it. Internal to the collision world.
#include <optional>

#include <glm/glm.hpp>

#include "engine/physics/internal/collision_world.h"

namespace engine::physics {

struct RayContact {
  float distance = 0.0f;   // along the ray [Units: world units]
  glm::vec3 normal{0.0f};  // outward surface normal there (unit)
};

// The first point where the ray from `origin` along unit `dir` meets `body` within `length`.
// Outer empty when the body is not one of the simple kinds; inner empty when the ray misses.
std::optional<std::optional<RayContact>> RaySimpleBody(const BodyDesc& body, glm::vec3 origin,
                                                       glm::vec3 dir, float length);

}  // namespace engine::physics
