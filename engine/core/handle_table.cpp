/*
 * Turns live objects into index-plus-generation ids and back into pointers, giving null once the
 * object is released. Released slots are reused through a free list under a new generation, so
 * older ids stop matching. Object memory comes separately, from a block pool per thread.
 */
#include <vector>

#include "engine/core/internal/block_pool.h"
#include "engine/core/object.h"

namespace engine {
namespace {

// Scene objects and components are up to a few hundred bytes.
thread_local internal::BlockPool<32, 32> t_objectMemory;

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};

struct Table {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
};

// Never destroyed: objects owned by process-wide state may be released after static
// destructors have started.
Table& table() {
  static Table* t = new Table;
  return *t;
}

}  // namespace

void* Object::operator new(std::size_t size) {
  return t_objectMemory.Allocate(size);
}

// `size` picks the free list, (40 - 1) / 32 = class 1 for 40 bytes, so it must match the
// allocation.
void Object::operator delete(void* object, std::size_t size) noexcept {
  t_objectMemory.Free(object, size);
}

ObjectId HandleTable::Register(Object* object) {
  Table& t = table();
  uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& slot = t.slots[index];
  slot.object = object;
  return ObjectId{index, slot.generation};
}

void HandleTable::Release(ObjectId id) {
  Table& t = table();
  if (id.index >= t.slots.size()) return;
  Slot& slot = t.slots[id.index];
  // Releasing the same id again stops here, which keeps an index from entering freeSlots twice.
  if (slot.generation != id.generation || slot.object == nullptr) return;
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // 0 is the null generation
  t.freeSlots.push_back(id.index);
}

Object* HandleTable::Resolve(ObjectId id) {
  if (id.generation == 0) return nullptr;
  Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t HandleTable::LiveCount() {
  const Table& t = table();
  // Each slot is either in use or listed free: 5 slots with 2 free give 3.
  return t.slots.size() - t.freeSlots.size();
}

}  // namespace engine
