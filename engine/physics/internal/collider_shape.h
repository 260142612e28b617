#pragma once
// How a collider's fields become a shape in the collision world, and where that shape lies.
// Read by the physics world for its bodies and by Collider::AppendWorldTriangles for the
// navigation-mesh build.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/internal/collision_world.h"
#include "engine/physics/physics_world.h"

namespace engine {
class Collider;
class MeshCollider;
}  // namespace engine

namespace engine::physics {

// The fields a shape is built from, in a form compared cheaply: a collider whose inputs,
// transform and layer are as at its last sync keeps its body as it is.
struct ShapeInputs {
  glm::vec3 center{0.0f};
  glm::vec4 sizes{0.0f};
  int32_t choice = 0;
  bool trigger = false;
  friend bool operator==(const ShapeInputs&, const ShapeInputs&) = default;
};

struct ColliderShapes {
  // The shape in world units for the object's scale `scale` (centred on the collider's
  // `center`). A mesh collider with no mesh of its own asks `lookup` when it is set. False with
  // the reason in `error` when the shape has no volume.
  static bool Describe(const Collider& c, glm::vec3 scale, const PhysicsWorld::MeshLookup* lookup,
                       ShapeDesc& out, std::string& error);
  // False when the shape depends on more than fits in ShapeInputs (a mesh).
  static bool ReadInputs(const Collider& c, ShapeInputs& out);
  // The mesh built from a mesh collider's listed vertices, kept on the collider while they do
  // not change; null with the reason when they make no mesh.
  static std::shared_ptr<const MeshData> ListedMesh(const MeshCollider& c, std::string& error);
};

struct WorldShape {
  ShapeDesc shape;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// False with the reason when the collider's shape has no volume.
bool ComputeWorldShape(const Collider& collider, WorldShape& out, std::string& error);

}  // namespace engine::physics
