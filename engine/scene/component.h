#pragma once
// Base of everything attached to a scene object: engine components (colliders, renderers,
// audio sources, UI elements) and game behaviours.
//
// Lifecycle hooks, called by the engine in this order:
//   OnCreate   once, when the object is first active in the hierarchy (at load, creation,
//              AddComponent on an active object, or first activation); fields are loaded by then.
//   OnEnable   each time the component becomes enabled on an object active in the hierarchy
//              (right after OnCreate the first time).
//   OnDisable  each time that stops being so (disable, deactivation, destroy).
//   OnDestroy  once, when the component or its object is destroyed, if OnCreate ran.
// Changes to the object tree made inside a hook are safe: the engine queues what it walks.
#include <string>
#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;
class Engine;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;

  // The on/off switch of the component (named so that game classes may own a field `enabled`).
  bool isEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, on an object active in the hierarchy, and not destroyed.
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class EngineInternals;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;    // OnCreate ran
  bool live_ = false;       // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;  // destroy requested (removed at the end of the frame)
  bool finalized_ = false;  // OnDisable/OnDestroy ran; freed at the next safe point
};

// `c` (not null) as a T, or null when it is none: a dynamic_cast, made one comparison of types
// when T is final (nothing derives from it, so `c` is a T exactly when its own type is T).
// Component lookups run it on every component of an object; the common component classes are
// final for this.
template <class T, class C>
auto ComponentCast(C* c) -> std::conditional_t<std::is_const_v<C>, const T, T>* {
  using Target = std::conditional_t<std::is_const_v<C>, const T, T>;
  if constexpr (std::is_final_v<T>)
    return typeid(*c) == typeid(T) ? static_cast<Target*>(c) : nullptr;
  else
    return dynamic_cast<Target*>(c);
}

}  // namespace engine
