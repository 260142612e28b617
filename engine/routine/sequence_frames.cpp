// The pool behind Sequence::promise_type's operator new: freed coroutine frames are kept by size
// class (multiples of 64 bytes up to 4 KiB) and handed out again, so a steady game allocates no
// frames once the pool holds as many as it uses at once. The pool is per thread (frames are made
// and ended on the thread that runs the engine).
#include "engine/core/internal/block_pool.h"
#include "engine/routine/sequence.h"

namespace engine {
namespace {

thread_local internal::BlockPool<64, 64> t_frames;

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  return t_frames.Allocate(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  t_frames.Free(frame, size);
}

}  // namespace engine
