#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the object tree.
//
// Conventions: Y up, +Z forward, +X right. Euler angles are degrees; a rotation (x, y, z) applies
// z first, then x, then y (yaw last); positive yaw turns +Z toward +X. Angles read back in 0..360.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}

  SceneObject& object() const { return owner_; }

  // Local space (relative to the parent; world space for a top-level object).
  glm::vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(glm::vec3 p);
  glm::quat localRotation() const { return localRotation_; }
  void SetLocalRotation(glm::quat q);
  glm::vec3 localEulerAngles() const;  // degrees, each in 0..360
  void SetLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 localScale() const { return localScale_; }
  void SetLocalScale(glm::vec3 s);

  // World space.
  glm::vec3 position() const;
  void SetPosition(glm::vec3 p);
  glm::quat rotation() const;
  void SetRotation(glm::quat q);
  glm::vec3 eulerAngles() const;  // degrees, each in 0..360
  void SetEulerAngles(glm::vec3 degrees);
  glm::vec3 lossyScale() const;

  glm::vec3 forward() const;  // world +Z of this object
  glm::vec3 right() const;    // world +X
  glm::vec3 up() const;       // world +Y

  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;
  glm::vec3 TransformDirection(glm::vec3 local) const;

  // Turns the object so its +Z points at `target` (world), keeping +Y as close to `worldUp` as
  // possible.
  void LookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});
  void Rotate(glm::vec3 eulerDegrees);  // about the object's own axes

  // Tree. Children keep their order; SetParent appends at the end of the new parent's list.
  Transform* parent() const { return parent_; }
  // Re-parents. With keepWorld the world pose is kept, else the local values are.
  // Null parent moves the object to the top level of its scene.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // null when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  Transform* Find(std::string_view pathOrName) const;  // direct child by name, or "a/b" path
  Transform* root();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too

  // Counts changes to the local values and the parent. Summed over the ancestors it moves on
  // whenever the world pose may have changed, which lets subsystems skip unmoved objects.
  uint64_t changeCount() const { return changes_; }
  uint64_t worldChangeCount() const {
    uint64_t sum = 0;
    for (const Transform* t = this; t; t = t->parent_) sum += t->changes_;
    return sum;
  }

 private:
  friend class SceneObject;
  friend class Scene;
  friend class Engine;
  friend class EngineInternals;
  void Changed();  // counts a change here and in the engine's scene change count
  SceneObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
  uint64_t changes_ = 0;
  bool listedMoved_ = false;  // on the engine's move watch (Engine::movedObjects)
};

// Euler (degrees, applied z, x, y) to quaternion and back (each angle in 0..360).
glm::quat EulerToQuat(glm::vec3 degrees);
glm::vec3 QuatToEuler(glm::quat q);

}  // namespace engine
