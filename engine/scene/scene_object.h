#pragma once
// A scene object: name, tag, layer, active flag, transform and attached components.
// Objects are owned by the engine's world; game code holds them through Ref<SceneObject>.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Engine;

class SceneObject : public Object {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }  // "Untagged" unless set
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }  // 0..31
  void SetLayer(int layer);
  // Static geometry is baked into the navigation mesh at scene load.
  bool isStatic() const { return static_; }
  void SetStatic(bool s) { static_ = s; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  // Activating runs OnCreate/OnEnable below it; deactivating runs OnDisable and ends sequences.
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return engine_; }
  bool isDestroyed() const { return destroyed_; }
  // "Parent/Child/This" from the top level.
  std::string path() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->isDestroyed())
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then children depth-first in order. Inactive objects are skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
      if (T* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // Self first, then each parent up to the top.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->object().GetComponent<T>()) return c;
    return nullptr;
  }

  // Adds a component; on an object active in the hierarchy its OnCreate and OnEnable run now.
  template <class T>
  requires std::is_base_of_v<Component, T> T* AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
  }
  Component* AddComponent(std::unique_ptr<Component> component);

 private:
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.children())
      child->object().CollectInChildren(out, includeInactive);
  }

  friend class Engine;
  friend class EngineInternals;
  friend class Transform;
  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool static_ = false;
  bool activeSelf_ = true;
  bool destroyed_ = false;
  bool keptAcrossLoads_ = false;
  bool isTemplate_ = false;  // a loaded prefab resource: never live, never found
  bool inWorld_ = false;     // owned by the engine's world (not being loaded, not a template)
  bool finalized_ = false;   // destroy carried out; freed at the next safe point
  uint64_t serial_ = 0;      // rank in creation order, given on entering the world
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
void FieldCodec<Ref<T>>::Read(const FieldSource& s, Ref<T>& v, LoadContext& ctx) {
  ReadObjectPath(
      s, ctx,
      [&v](SceneObject& target) -> std::string {
        if constexpr (std::is_same_v<T, SceneObject>) {
          v = Ref<SceneObject>(&target);
          return "";
        } else {
          T* c = target.GetComponent<T>();
          if (!c) return "object '" + target.path() + "' has no component of the field's type";
          v = Ref<T>(c);
          return "";
        }
      },
      [&v] { v.Reset(); });
}

}  // namespace engine
