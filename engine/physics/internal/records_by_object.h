#pragma once
// The first physics record on each scene object, found by the object's handle index. The index
// is dense and handed out again only after its object is gone, so a table slot remembers the
// generation it was set for and reads as empty for any other. A lookup is an array read: the
// sync walks every object below each moved one, and most of them (model parts) have no record.
#include <cstdint>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine::physics {

class RecordsByObject {
 public:
  static constexpr uint32_t kNone = ~0u;

  uint32_t Find(const SceneObject& o) const {
    const ObjectId id = o.id();
    if (id.index >= slots_.size()) return kNone;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.first : kNone;
  }
  // Sets the first record of `o` (kNone to clear it).
  void Set(const SceneObject& o, uint32_t first) {
    const ObjectId id = o.id();
    if (id.index >= slots_.size()) {
      if (first == kNone) return;
      slots_.resize(static_cast<std::size_t>(id.index) + 1);
    }
    slots_[id.index] = first == kNone ? Slot{} : Slot{id.generation, first};
  }

 private:
  struct Slot {
    uint32_t generation = 0;  // 0: no record (no live object has generation 0)
    uint32_t first = kNone;
  };
  std::vector<Slot> slots_;
};

}  // namespace engine::physics
