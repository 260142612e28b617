#pragma once
// Engine objects (scene objects and components) and the checked handles that reach them.
//
// Every engine object registers in a process-wide handle table when constructed and leaves it
// when destroyed. A Ref<T> stores the slot index and the generation it saw; once the object is
// gone the slot's generation moves on and every old Ref reads as null, never as another object.
// The table is process-wide on purpose: handles live in process-wide game state (shared flags,
// static facades) that outlives any one scene and must still resolve safely to null.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace engine {

class Object;

// Slot index + generation. Generation 0 never names an object, so a default id is null.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

// The process-wide slot table behind Ref<T>. Game code never calls it directly.
class HandleTable {
 public:
  static ObjectId Register(Object* object);
  static void Release(ObjectId id);
  static Object* Resolve(ObjectId id);  // null for a stale or null id
  static std::size_t LiveCount();       // objects alive now (tests, leak checks)
};

class Object {
 public:
  Object() : id_(HandleTable::Register(this)) {}
  virtual ~Object() { HandleTable::Release(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }

  // Objects take their memory from a per-thread pool of blocks by size, so a game that makes and
  // destroys the same kinds of objects every so often (a clone for each sound) reuses it.
  static void* operator new(std::size_t size);
  static void operator delete(void* object, std::size_t size) noexcept;
  static void* operator new(std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
  }
  static void operator delete(void* object, std::size_t, std::align_val_t align) noexcept {
    ::operator delete(object, align);
  }

 private:
  ObjectId id_;
};

// Generation-checked handle to an engine object of type T (or a type derived from it).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
  Ref(T& object) : Ref(&object) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : id_(other.id()) {}

  // The object, or null when it was destroyed or never set.
  T* get() const { return static_cast<T*>(HandleTable::Resolve(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // These and the comparisons with other handles work with T only declared.
  explicit operator bool() const { return HandleTable::Resolve(id_) != nullptr; }
  bool IsValid() const { return HandleTable::Resolve(id_) != nullptr; }

  ObjectId id() const { return id_; }
  void Reset() { id_ = {}; }

  // Every engine object has one Object base, so equal Object addresses mean the same object.
  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return HandleTable::Resolve(a.id_) == HandleTable::Resolve(b.id());
  }
  friend bool operator==(const Ref& a, std::nullptr_t) {
    return HandleTable::Resolve(a.id_) == nullptr;
  }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, const T& b) { return a.get() == &b; }

 private:
  ObjectId id_;
};

}  // namespace engine
