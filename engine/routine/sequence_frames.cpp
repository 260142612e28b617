// The pool behind Sequence::promise_type's operator new: freed coroutine frames are kept in free
// lists by size class (multiples of 64 bytes up to 4 KiB) and handed out again, so a steady game
// allocates no frames once the pool holds as many as it uses at once. The lists are per thread
// (frames are made and ended on the thread that runs the engine) and give their blocks back when
// the thread ends. Larger frames, and every frame under AddressSanitizer (so it still sees each
// frame's lifetime), go straight to the heap.
#include <array>
#include <new>
#include <utility>

#include "engine/routine/sequence.h"

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // up to 64 * 64 = 4096 bytes

struct FreeBlock {
  FreeBlock* next;
};

class FramePool {
 public:
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
    for (FreeBlock*& head : free_)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
  void* Take(std::size_t cls) {
    if (FreeBlock* b = free_[cls]) {
      free_[cls] = b->next;
      return b;
    }
    return ::operator new((cls + 1) * kGranule);
  }
  void Give(void* block, std::size_t cls) noexcept {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[cls];
    free_[cls] = b;
  }

 private:
  std::array<FreeBlock*, kClasses> free_{};
};

thread_local FramePool t_pool;

// The size class of a frame of `size` bytes; kClasses when it is too large for the pool.
std::size_t ClassOf(std::size_t size) {
  const std::size_t cls = size == 0 ? 0 : (size - 1) / kGranule;
  return kPooled && cls < kClasses ? cls : kClasses;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  return cls < kClasses ? t_pool.Take(cls) : ::operator new(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t cls = ClassOf(size);
  if (cls < kClasses)
    t_pool.Give(frame, cls);
  else
    ::operator delete(frame);
}

}  // namespace engine
