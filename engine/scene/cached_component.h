#pragma once
// A component looked up on an object once and kept while it lives: Get(o) answers as
// o.GetComponent<T>() does, without a type test on each of the object's components every time.
// Components are only ever appended to an object, so the first live T stays the first until it
// is destroyed; then (or while there is none) the object is searched again.
//
//   engine::CachedComponent<NpcController> npc_;
//   if (NpcController* npc = npc_.Get(object())) ...
#include "engine/core/object.h"
#include "engine/scene/scene_object.h"

namespace engine {

template <class T>
class CachedComponent {
 public:
  T* Get(const SceneObject& owner) {
    if (T* t = found_.get(); t && !t->isDestroyed() && &t->object() == &owner) return t;
    T* t = owner.GetComponent<T>();
    found_ = Ref<T>(t);
    return t;
  }

 private:
  Ref<T> found_;
};

}  // namespace engine
