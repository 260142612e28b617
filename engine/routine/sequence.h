#pragma once
// Timed sequences: behaviour coroutines that wait on game time.
//
//   Sequence Door::Swing() {
//     co_await Wait(0.5f);      // game seconds
//     co_await NextFrame();     // resumes in the next frame's sequence phase
//     co_await EndOfFrame();    // resumes after this frame's render phase
//   }
//   StartSequence(Swing());     // runs at once up to its first wait
//
// A sequence belongs to the behaviour that started it. StopAllSequences(), deactivating the object
// or destroying it ends the sequence; when that happens from inside the running sequence, the
// sequence ends at its next suspension and never resumes.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Sequence {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float seconds = 0.0f;  // with WaitKind::Seconds

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    // Coroutine frames come from a pool of reused blocks (sequence_frames.cpp): a behaviour
    // that starts a sequence each time something happens allocates only while the pool grows.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine to the scheduler, which then owns and destroys it.
  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().wait = kind;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (at least until the next frame).
inline detail::WaitAwaiter Wait(float seconds) {
  return {WaitKind::Seconds, seconds};
}
// Waits until the sequence phase of the next frame.
inline detail::WaitAwaiter NextFrame() {
  return {WaitKind::NextFrame, 0.0f};
}
// Waits until the end of the current frame (after rendering).
inline detail::WaitAwaiter EndOfFrame() {
  return {WaitKind::EndOfFrame, 0.0f};
}

// Names a started sequence so that it alone can be stopped. Zero is no sequence.
struct SequenceId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(SequenceId, SequenceId) = default;
};

}  // namespace engine
