#pragma once
// Colliders: the shapes a scene object has in the physics world.
//
// A collider follows its object's transform (position, rotation and scale); `center` and the
// sizes are in the object's own space. A trigger (`isTrigger`) is a volume that reports
// OnTriggerEnter / OnTriggerExit to the behaviours of both objects; a solid collider blocks
// character movers and ray casts. Enabling or disabling the component (SetEnabled), or its
// object, adds it to or takes it out of the world; a collider taken out while overlapping
// gets no exit. Changes to the fields are picked up before the next physics step or ray cast,
// and by a character move once any transform or layer in the scene has changed since the last.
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
struct ShapeDesc;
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

  // The shape in world units for the object's scale `scale` (centred on `center`). False with
  // the reason in `error` when the shape has no volume.
  virtual bool DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                             std::string& error) const = 0;

  // The fields the shape is built from, in a form compared cheaply: the physics world skips
  // colliders whose inputs, transform and layer are as they were at the last sync.
  struct ShapeInputs {
    glm::vec3 center{0.0f};
    glm::vec4 sizes{0.0f};
    int32_t choice = 0;
    bool trigger = false;
    friend bool operator==(const ShapeInputs&, const ShapeInputs&) = default;
  };
  // False when the shape depends on more than fits in ShapeInputs (it is then rebuilt each sync).
  virtual bool ReadShapeInputs(ShapeInputs& out) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  uint32_t slot_ = 0;   // the physics world's record of this collider; 0 while outside it
  uint64_t order_ = 0;  // creation order in the physics world, the sort key of its events
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};  // [Units: object space] edge lengths [Limit: > 0]

  static void Reflect(TypeBuilder<BoxCollider>& t);
  bool DescribeShape(glm::vec3 scale, physics::ShapeDesc& out, std::string& error) const override;
  bool ReadShapeInputs(ShapeInputs& out) const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // [Units: object space, times the largest scale axis] [Limit: > 0]

  static void Reflect(TypeBuilder<SphereCollider>& t);
  bool DescribeShape(glm::vec3 scale, physics::ShapeDesc& out, std::string& error) const override;
  bool ReadShapeInputs(ShapeInputs& out) const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;    // [Units: object space] [Limit: > 0]
  float height = 2.0f;    // [Units: object space] end to end, caps included
  int32_t direction = 1;  // axis of the capsule: 0 X, 1 Y, 2 Z

  static void Reflect(TypeBuilder<CapsuleCollider>& t);
  bool DescribeShape(glm::vec3 scale, physics::ShapeDesc& out, std::string& error) const override;
  bool ReadShapeInputs(ShapeInputs& out) const override;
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
  std::string mesh;
  bool convex = false;
  std::vector<glm::vec3> vertices;  // [Units: object space]
  std::vector<int32_t> triangles;
  std::shared_ptr<const MeshData> sharedMesh;  // set from code; takes precedence

  static void Reflect(TypeBuilder<MeshCollider>& t);
  bool DescribeShape(glm::vec3 scale, physics::ShapeDesc& out, std::string& error) const override;

 private:
  std::shared_ptr<const MeshData> ResolveMesh(std::string& error) const;
  // The mesh built from `vertices` / `triangles`, kept while they do not change.
  mutable std::shared_ptr<const MeshData> listed_;
  mutable std::vector<glm::vec3> listedVertices_;
  mutable std::vector<int32_t> listedTriangles_;
  mutable bool listedHull_ = false;
};

}  // namespace engine
