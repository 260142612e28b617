/*
 * Computes poses in a tree of transforms and edits that tree. Only local position, rotation and
 * scale are stored; world values are worked out on each call by walking up through the parents,
 * and world setters convert back to local through the current parent. Setters count each change
 * here and in the engine, so watchers can notice movement. Re-parenting relies on its order: read
 * the world pose, relink, raise the count, restore the pose, then sync activity.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine_internals.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// Maps an angle into 0 up to but excluding 360: -90 gives 270, 725 gives 5, and NaN or infinity
// gives 0.
float Wrap360(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a >= 360.0f) a = 0.0f;  // -tiny + 360 may round up to 360
  return a;
}

// A zero divisor gives 0 on that axis, so a flattened parent puts no infinity into the child's
// scale.
glm::vec3 SafeDivide(glm::vec3 a, glm::vec3 b) {
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = b[i] != 0.0f ? a[i] / b[i] : 0.0f;
  return out;
}

}  // namespace

glm::quat EulerToQuat(glm::vec3 d) {
  const glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return qy * qx * qz;  // z applied first, then x, then y
}

glm::vec3 QuatToEuler(glm::quat q) {
  // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // This element is -sin(x). Rounding can push it slightly past 1, where asin would return NaN,
  // hence the clamp. A value of 0.5 gives x = -30, returned as 330.
  const float r12 = std::clamp(m[2][1], -1.0f, 1.0f);
  const float x = std::asin(-r12);
  float y, z;
  if (std::abs(r12) < 0.9999999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // pitch at +-90 degrees: roll folds into yaw
    // With z taken as 0, the first column still holds cos(y) and -sin(y), so yaw stays readable.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

void Transform::SetLocalPosition(glm::vec3 p) {
  localPosition_ = p;
  Changed();
}
void Transform::SetLocalRotation(glm::quat q) {
  const float len = glm::length(q);
  // Stored rotations are kept at unit length; a zero or non-finite quaternion becomes the
  // identity.
  localRotation_ = (len > 0.0f && std::isfinite(len)) ? q / len : glm::quat(1, 0, 0, 0);
  Changed();
}
glm::vec3 Transform::localEulerAngles() const {
  return QuatToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
  localRotation_ = EulerToQuat(degrees);
  Changed();
}
void Transform::SetLocalScale(glm::vec3 s) {
  localScale_ = s;
  Changed();
}

glm::mat4 Transform::localToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                    glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorld() * local : local;
}
glm::mat4 Transform::worldToLocal() const {
  return glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
  // Each ancestor's scale, rotation and offset applied to the point in turn: the same as the
  // parent's matrix, without building it.
  glm::vec3 p = localPosition_;
  // A parent at (10, 0, 0) with scale 2 and no rotation puts local (1, 0, 0) at (12, 0, 0).
  for (const Transform* t = parent_; t; t = t->parent_)
    p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
  return p;
}
void Transform::SetPosition(glm::vec3 p) {
  localPosition_ = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(p, 1.0f)) : p;
  Changed();
}
glm::quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}
void Transform::SetRotation(glm::quat q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
glm::vec3 Transform::eulerAngles() const {
  return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
  SetRotation(EulerToQuat(degrees));
}
glm::vec3 Transform::lossyScale() const {
  // Multiplies scales axis by axis and ignores rotation, so it is only approximate where a
  // rotation sits between uneven scales.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::forward() const {
  return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
  return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
  return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(glm::vec3 local) const {
  return rotation() * local;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
  const glm::vec3 dir = target - position();
  const float len = glm::length(dir);
  // Written as a negation so a NaN length is rejected too; a target at the object's own position
  // leaves the rotation unchanged.
  if (!(len > 1e-6f) || !std::isfinite(len)) return;
  const glm::vec3 fwd = dir / len;
  glm::vec3 right = glm::cross(worldUp, fwd);
  if (glm::length(right) < 1e-6f) {  // looking along the up vector
    // World +Z replaces the up vector, or +X when the object also looks along Z.
    right = glm::cross(glm::vec3(0, 0, 1), fwd);
    if (glm::length(right) < 1e-6f) right = glm::cross(glm::vec3(1, 0, 0), fwd);
  }
  right = glm::normalize(right);
  const glm::vec3 up = glm::cross(fwd, right);
  SetRotation(glm::quat_cast(glm::mat3(right, up, fwd)));
}

void Transform::Rotate(glm::vec3 eulerDegrees) {
  SetLocalRotation(localRotation_ * EulerToQuat(eulerDegrees));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  if (parent) {
    const SceneObject& p = parent->owner_;
    if (&p.engine() != &owner_.engine() || parent->IsChildOf(*this)) return;  // no cycles
    // Both objects must be in the world or both outside it, and templates pair only with
    // templates; otherwise nothing changes.
    if (EngineInternals::InWorld(p) != EngineInternals::InWorld(owner_) ||
        EngineInternals::IsTemplate(p) != EngineInternals::IsTemplate(owner_))
      return;
  }
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  const bool wasActive = owner_.activeInHierarchy();
  const uint64_t oldWorldChanges = worldChangeCount();

  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // The summed count must move past its old value, even when the new parent chain has counted
  // fewer changes than the old one, or a watcher comparing counts would miss the move.
  const uint64_t parentChanges = parent_ ? parent_->worldChangeCount() : 0;
  // Old sum 13, own count 3: under a parent summing 4, max(4, 14 - 4) gives 10 and a new sum of
  // 14. Under one summing 20 the subtraction would wrap, so it is skipped, and 4 gives 24.
  changes_ = std::max(changes_ + 1, oldWorldChanges + 1 > parentChanges
                                        ? oldWorldChanges + 1 - parentChanges
                                        : uint64_t{0});
  ++EngineInternals::Of(owner_.engine()).sceneChanges;
  EngineInternals::NoteMoved(EngineInternals::Of(owner_.engine()), owner_);

  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    // Set without Changed(), since the setters above have already counted this move.
    localScale_ = parent_ ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
  }
  // Comes last so hooks run by the sync find the new parent and pose in place.
  if (EngineInternals::InWorld(owner_) && wasActive != owner_.activeInHierarchy())
    EngineInternals::SyncSubtree(EngineInternals::Of(owner_.engine()), owner_);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Takes the first live child matching each segment and never backtracks: with two children named
// a, a/b fails if only the second has b. An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* c : at->children_) {
      if (!c->owner_.isDestroyed() && c->owner_.name() == segment) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

void Transform::Changed() {
  ++changes_;
  ++EngineInternals::Of(owner_.engine()).sceneChanges;
  EngineInternals::NoteMoved(EngineInternals::Of(owner_.engine()), owner_);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace engine
