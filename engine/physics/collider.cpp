#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

std::string Vec(glm::vec3 v) {
  return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

// A scale of zero on an axis flattens the shape: no volume.
bool ScaleGivesVolume(glm::vec3 s, std::string& error) {
  if (std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0.0f &&
      s.y != 0.0f && s.z != 0.0f)
    return true;
  error = "the object's scale " + Vec(s) + " leaves the shape without volume";
  return false;
}

}  // namespace

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->object().components())
      if (auto* body = dynamic_cast<Rigidbody*>(c.get());
          body && !body->isDestroyed() && body->isEnabled())
        return body;
  return nullptr;
}

bool Collider::ReadShapeInputs(ShapeInputs&) const {
  return false;
}

void Collider::OnEnable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->Register(*this);
}

void Collider::OnDisable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->Unregister(*this);
}

bool Collider::AppendWorldTriangles(std::vector<glm::vec3>& out) const {
  physics::WorldShape ws;
  std::string error;
  if (!physics::ComputeWorldShape(*this, ws, error)) return false;
  const physics::ShapeDesc& s = ws.shape;
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), ws.position) * glm::mat4_cast(ws.rotation);
  switch (s.kind) {
    case physics::ShapeKind::Box:
      AppendTriangles(*FindPrimitiveMesh("cube"), glm::scale(pose, s.halfExtents * 2.0f), out);
      return true;
    case physics::ShapeKind::Sphere:
      AppendTriangles(*FindPrimitiveMesh("sphere"), glm::scale(pose, glm::vec3(s.radius * 2.0f)),
                      out);
      return true;
    case physics::ShapeKind::Capsule: {
      // The unit capsule stretched to the size: close enough for walkable-area purposes.
      glm::mat4 m = pose;
      if (s.axis == 0) m = glm::rotate(m, glm::radians(-90.0f), glm::vec3(0, 0, 1));
      if (s.axis == 2) m = glm::rotate(m, glm::radians(90.0f), glm::vec3(1, 0, 0));
      const float d = s.radius * 2.0f;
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

// --- Box, sphere, capsule ----------------------------------------------------------------

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  t.Inherit<Collider>().Field("size", &BoxCollider::size);
}

bool BoxCollider::DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                                std::string& error) const {
  if (!Positive(size.x) || !Positive(size.y) || !Positive(size.z)) {
    error = "size " + Vec(size) + " must be above zero on every axis";
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  out.kind = physics::ShapeKind::Box;
  out.halfExtents = glm::abs(size * scale) * 0.5f;
  return true;
}

bool BoxCollider::ReadShapeInputs(ShapeInputs& out) const {
  out = {center, glm::vec4(size, 0.0f), 0, isTrigger};
  return true;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Inherit<Collider>().Field("radius", &SphereCollider::radius);
}

bool SphereCollider::DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                                   std::string& error) const {
  if (!Positive(radius)) {
    error = fmt::format("radius {} must be above zero", radius);
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  const glm::vec3 s = glm::abs(scale);
  out.kind = physics::ShapeKind::Sphere;
  out.radius = radius * std::max({s.x, s.y, s.z});
  return true;
}

bool SphereCollider::ReadShapeInputs(ShapeInputs& out) const {
  out = {center, glm::vec4(radius, 0.0f, 0.0f, 0.0f), 0, isTrigger};
  return true;
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                                    std::string& error) const {
  if (!Positive(radius)) {
    error = fmt::format("radius {} must be above zero", radius);
    return false;
  }
  if (!std::isfinite(height) || height < 0.0f) {
    error = fmt::format("height {} must not be below zero", height);
    return false;
  }
  if (direction < 0 || direction > 2) {
    error = fmt::format("direction {} must be 0 (X), 1 (Y) or 2 (Z)", direction);
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  const glm::vec3 s = glm::abs(scale);
  const int a = direction;
  const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  out.kind = physics::ShapeKind::Capsule;
  out.axis = a;
  out.radius = radius * across;
  out.height = std::max(height * s[a], 2.0f * out.radius);
  return true;
}

bool CapsuleCollider::ReadShapeInputs(ShapeInputs& out) const {
  out = {center, glm::vec4(radius, height, 0.0f, 0.0f), direction, isTrigger};
  return true;
}

// --- World placement ---------------------------------------------------------------------

namespace physics {

bool ComputeWorldShape(const Collider& collider, WorldShape& out, std::string& error) {
  const Transform& t = collider.transform();
  const glm::mat4 m = t.localToWorld();
  const glm::vec3 scale = t.lossyScale();
  out.shape = ShapeDesc{};
  if (!collider.DescribeShape(scale, out.shape, error)) return false;
  const bool upright = dynamic_cast<const CharacterMover*>(&collider) != nullptr;
  out.rotation = upright ? glm::quat(1, 0, 0, 0) : t.rotation();
  const glm::vec3 origin(m[3]);
  out.position = origin + t.rotation() * (collider.center * scale);
  return true;
}

}  // namespace physics
}  // namespace engine
