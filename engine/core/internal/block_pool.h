#pragma once
// Free lists of memory blocks by size class (multiples of `Granule` bytes, `Classes` classes):
// a block given back is handed out again for the next request of its class, so code that makes
// and frees the same kinds of things over and over (coroutine frames, a sound's clone) stops
// reaching the heap once the lists hold as many blocks as it uses at once. A pool belongs to one
// thread and gives its blocks back to the heap when it is destroyed. Requests too large for the
// classes, and every request under AddressSanitizer (so it still sees each block's lifetime),
// go straight to the heap.
#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace engine::internal {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBlocksPooled = false;
#else
inline constexpr bool kBlocksPooled = true;
#endif

template <std::size_t Granule, std::size_t Classes>
class BlockPool {
 public:
  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() {
    for (FreeBlock*& head : free_)
      while (head) ::operator delete(std::exchange(head, head->next));
    closed_ = true;  // blocks freed later (at process exit) go straight back to the heap
  }

  void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls == Classes) return ::operator new(size);
    if (FreeBlock* b = free_[cls]) {
      free_[cls] = b->next;
      return b;
    }
    return ::operator new((cls + 1) * Granule);
  }
  // `size` is the one the block was asked for with.
  void Free(void* block, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    if (cls == Classes || closed_) {
      ::operator delete(block);
      return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[cls];
    free_[cls] = b;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static_assert(Granule >= sizeof(FreeBlock) && Granule % alignof(std::max_align_t) == 0);

  // The size class of `size` bytes; Classes when it is not pooled.
  static std::size_t ClassOf(std::size_t size) {
    const std::size_t cls = size == 0 ? 0 : (size - 1) / Granule;
    return kBlocksPooled && cls < Classes ? cls : Classes;
  }

  std::array<FreeBlock*, Classes> free_{};
  bool closed_ = false;
};

}  // namespace engine::internal
