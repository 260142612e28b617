#pragma once
// Colliders: the shapes a scene object has in the physics world.
//
// A collider follows its object's transform (position, rotation and scale); `center` and the
// sizes are in the object's own space. A trigger (`isTrigger`) is a volume that reports
// OnTriggerEnter / OnTriggerExit to the behaviours of both objects; a solid collider blocks
// character movers and ray casts. Enabling or disabling the component (SetEnabled), or its
// object, adds it to or takes it out of the world; a collider taken out while overlapping
// gets no exit. Changes to the fields are picked up before the next physics step or ray cast,
// once FieldsChanged() says so.
// A shape with no volume (a size of zero or below, a mesh collider without a mesh) stays out of
// the world and is reported on the engine's diagnostics with the object's path.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/reflection.h"
#include "engine/math/primitive_mesh.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
namespace physics {
struct ColliderShapes;
}

class Collider : public Component {
 public:
  bool isTrigger = false;
  glm::vec3 center{0.0f};  // [Units: object space] centre of the shape

  static void Reflect(TypeBuilder<Collider>& t);

  // The rigid body this collider moves with: the nearest Rigidbody on its object or above.
  Rigidbody* attachedRigidbody() const;
  // The collider's surface as world-space triangles (three points each), appended to `out`.
  // False, appending nothing, when the shape has no volume.
  bool AppendWorldTriangles(std::vector<glm::vec3>& out) const;

  // Call after changing the fields of a collider that is in the world (enabled, on an active
  // object): they are read again before the next physics step, ray cast or character move.
  // Colliders entering the world, moving, or changing layer are read again without it.
  void FieldsChanged();

  // What kind of shape the collider is, fixed by its class.
  enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh, Character };
  Kind kind() const { return kind_; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Kind kind_;
  uint32_t slot_ = 0;   // the physics world's record of this collider; 0 while outside it
  uint64_t order_ = 0;  // creation order in the physics world, the sort key of its events
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  glm::vec3 size{1.0f};  // [Units: object space] edge lengths [Limit: > 0]

  static void Reflect(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;  // [Units: object space, times the largest scale axis] [Limit: > 0]

  static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;    // [Units: object space] [Limit: > 0]
  float height = 2.0f;    // [Units: object space] end to end, caps included
  int32_t direction = 1;  // axis of the capsule: 0 X, 1 Y, 2 Z

  static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

// A mesh: a primitive named by `mesh` ("cube", "sphere", "cylinder", "capsule", "quad",
// "plane"), or the triangles listed in `vertices` (with `triangles` as indices into them, or
// every three vertices one triangle when `triangles` is empty), or a mesh given from code
// (`sharedMesh`). With none of these, the physics world asks its mesh lookup (the object's
// rendered mesh). A convex mesh collider is the convex hull of the vertices (listed vertices
// without triangles are just its points); triggers are always convex, since a hollow mesh has
// no inside to overlap.
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  std::string mesh;
  bool convex = false;
  std::vector<glm::vec3> vertices;  // [Units: object space]
  std::vector<int32_t> triangles;
  std::shared_ptr<const MeshData> sharedMesh;  // set from code; takes precedence

  static void Reflect(TypeBuilder<MeshCollider>& t);

 private:
  friend struct physics::ColliderShapes;  // builds and keeps the listed mesh
  // The mesh built from `vertices` / `triangles`, kept while they do not change.
  mutable std::shared_ptr<const MeshData> listed_;
  mutable std::vector<glm::vec3> listedVertices_;
  mutable std::vector<int32_t> listedTriangles_;
  mutable bool listedHull_ = false;
};

}  // namespace engine
