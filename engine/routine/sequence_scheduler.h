#pragma once
// Runs the timed sequences of one engine. Internal to the engine core.
//
// Sequences live in one array in start order. A sequence is resumed by index; one stopped while
// it runs (by itself, by its owner's deactivation or destruction) is only marked and its
// coroutine frame is destroyed once it has suspended again. Dead entries are removed by
// Compact() at the end of the frame, so the array never shrinks under a walk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/routine/sequence.h"

namespace engine {

class Behaviour;

// Where the frame loop stands, written by the engine and read when a sequence waits.
struct SequenceClock {
  int64_t frame = 0;            // index of the current (or, between frames, the next) frame
  double time = 0.0;            // [Units: s] game time of that frame
  bool inStep = false;          // inside Engine::Step
  bool pastEndOfFrame = false;  // this frame's end-of-frame sequences have started
};

class SequenceScheduler {
 public:
  // `hookDepth` counts engine callbacks on the stack; it is raised while a sequence runs.
  SequenceScheduler(const SequenceClock& clock, int& hookDepth);
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  // Takes the coroutine and runs it up to its first wait.
  SequenceId Start(Behaviour& owner, Sequence::Handle handle);
  void Stop(const Behaviour& owner, SequenceId id);
  void StopAll(const Behaviour& owner);
  // Stops every sequence whose owner `stop(owner)` says must end.
  template <class Pred>
  void StopWhere(Pred stop) {
    if (live_ == 0) return;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].dead && !entries_[i].stopped && stop(*entries_[i].owner)) End(i);
  }
  void StopEverything();

  // Frame phase 4: sequences whose wait elapsed or that wait for this frame.
  void ResumeDue();
  // Frame phase 7: sequences waiting for the end of this frame.
  void ResumeEndOfFrame();
  // Drops finished entries. Call only when no sequence is running.
  void Compact();

  std::size_t liveCount() const { return live_; }
  bool HasAny(const Behaviour& owner) const;
  void Reserve(std::size_t n) { entries_.reserve(n); }

 private:
  struct Entry {
    Sequence::Handle handle;
    Behaviour* owner = nullptr;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    int64_t resumeFrame = 0;
    double resumeAt = 0.0;
    bool running = false;
    bool stopped = false;  // ends at its next suspension
    bool dead = false;     // frame destroyed
  };

  void Resume(std::size_t index);
  void Schedule(Entry& e);
  void End(std::size_t index);
  void Kill(std::size_t index);

  const SequenceClock& clock_;
  int& hookDepth_;
  std::vector<Entry> entries_;
  std::size_t live_ = 0;
  int running_ = 0;
  uint64_t nextId_ = 1;
};

}  // namespace engine
