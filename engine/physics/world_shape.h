#pragma once
// A collider's shape placed in the world: what the physics world and the navigation-mesh build
// both read from a collider and its transform. Internal to the engine's physics and navigation.
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collision_world.h"

namespace engine {
class Collider;
}

namespace engine::physics {

struct WorldShape {
  ShapeDesc shape;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// False with the reason when the collider's shape has no volume.
bool ComputeWorldShape(const Collider& collider, WorldShape& out, std::string& error);

}  // namespace engine::physics
