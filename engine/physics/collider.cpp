/*
 * Ties colliders to the physics world and turns their shapes into triangles. Enabling, disabling
 * and field changes are handed to the PhysicsWorld found through the engine, and have no effect
 * when there is none. For triangles, the world shape is computed first, then a mesh is placed with
 * its pose and scale. The Reflect functions name the fields, the derived colliders inheriting
 * those of the base.
 */
#include "engine/physics/collider.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/physics/internal/collider_shape.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

// Walks from this object up through its parents to the first Rigidbody that is enabled and not
// destroyed. A disabled body does not end the search, so a collider below it can attach to one
// higher up.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->object().components())
      if (auto* body = dynamic_cast<Rigidbody*>(c.get());
          body && !body->isDestroyed() && body->isEnabled())
        return body;
  return nullptr;
}

void Collider::OnEnable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->Unregister(*this);
}

void Collider::FieldsChanged() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->MarkDirty(*this);
}

bool Collider::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
  physics::WorldShape ws;
  std::string error;
  if (!physics::ComputeWorldShape(*this, ws, error)) return false;
  const physics::ShapeDesc& s = ws.shape;
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), ws.position) * glm::mat4_cast(ws.rotation);
  switch (s.kind) {
    case physics::ShapeKind::Box:
      // The cube mesh counts as one unit wide, so half extents of (1, 0.5, 2) give a scale of (2,
      // 1, 4).
      AppendTriangles(*FindPrimitiveMesh("cube"), glm::scale(pose, s.halfExtents * 2.0f), out);
      return true;
    case physics::ShapeKind::Sphere:
      AppendTriangles(*FindPrimitiveMesh("sphere"), glm::scale(pose, glm::vec3(s.radius * 2.0f)),
                      out);
      return true;
    case physics::ShapeKind::Capsule: {
      // The unit capsule stretched to the size: close enough for walkable-area purposes.
      glm::mat4 m = pose;
      // The capsule mesh stands along Y: -90 degrees about Z lays it along X, 90 degrees about X
      // along Z.
      if (s.axis == 0) m = glm::rotate(m, glm::radians(-90.0f), glm::vec3(0, 0, 1));
      if (s.axis == 2) m = glm::rotate(m, glm::radians(90.0f), glm::vec3(1, 0, 0));
      const float d = s.radius * 2.0f;
      // The scale acts before the turn, along the mesh's own axes. The mesh counts as one wide and
      // two high: radius 0.25 and height 3 give (0.5, 1.5, 0.5).
      AppendTriangles(*FindPrimitiveMesh("capsule"), glm::scale(m, {d, s.height * 0.5f, d}), out);
      return true;
    }
    case physics::ShapeKind::ConvexHull:
    case physics::ShapeKind::TriangleMesh:
      if (!s.mesh || s.mesh->triangleCount() == 0) return false;
      AppendTriangles(*s.mesh, glm::scale(pose, s.meshScale), out);
      return true;
  }
  return false;
}

// --- Box, sphere, capsule, mesh ----------------------------------------------------------

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Inherit<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Inherit<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Inherit<Collider>()
      .Field("mesh", &MeshCollider::mesh)
      .Field("convex", &MeshCollider::convex)
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles);
}

}  // namespace engine
