/*
 * Runs coroutines from entries in a single array. Start runs a new one at once, and Resume then
 * either kills it or lets Schedule turn its requested wait into a due frame and time. The two
 * frame walks resume what is due, and Compact later removes the dead entries.
 */
#include "engine/routine/sequence_scheduler.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {
// Game time is summed from float frame steps; a wait that is due within this margin counts
// as elapsed, so 60 frames of 1/60 s make one second.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

SequenceScheduler::SequenceScheduler(const SequenceClock& clock, int& hookDepth)
    : clock_(clock), hookDepth_(hookDepth) {
  entries_.reserve(256);
}

SequenceScheduler::~SequenceScheduler() {
  StopEverything();
}

// The sequence may already have finished when its id is returned; stopping it then does nothing.
SequenceId SequenceScheduler::Start(Behaviour& owner, Sequence::Handle handle) {
  if (!handle) return {};
  Entry e;
  e.handle = handle;
  e.owner = &owner;
  e.id = nextId_++;
  entries_.push_back(e);
  ++live_;
  const uint64_t id = e.id;
  Resume(entries_.size() - 1);
  return SequenceId{id};
}

void SequenceScheduler::Stop(const Behaviour& owner, SequenceId id) {
  if (!id) return;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id == id.value) {
      if (entries_[i].owner == &owner && !entries_[i].dead) End(i);
      return;
    }
  }
}

void SequenceScheduler::StopAll(const Behaviour& owner) {
  StopWhere([&owner](const Behaviour& b) { return &b == &owner; });
}

void SequenceScheduler::StopEverything() {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!entries_[i].dead) End(i);
}

// The live count still includes sequences marked stopped but not yet suspended, so a non-zero
// count needs the scan.
bool SequenceScheduler::HasAny(const Behaviour& owner) const {
  if (live_ == 0) return false;
  for (const Entry& e : entries_)
    if (!e.dead && !e.stopped && e.owner == &owner) return true;
  return false;
}

void SequenceScheduler::ResumeDue() {
  const std::size_t n = entries_.size();  // sequences started now wait for a later frame
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = entries_[i];
    if (e.dead || e.stopped || e.running) continue;
    if (e.wait != WaitKind::Seconds && e.wait != WaitKind::NextFrame) continue;
    if (clock_.frame < e.resumeFrame) continue;
    if (e.wait == WaitKind::Seconds && clock_.time + kTimeEpsilon < e.resumeAt) continue;
    Resume(i);
  }
}

void SequenceScheduler::ResumeEndOfFrame() {
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Entry& e = entries_[i];
    if (e.dead || e.stopped || e.running) continue;
    if (e.wait != WaitKind::EndOfFrame || clock_.frame < e.resumeFrame) continue;
    Resume(i);
  }
}

// Erasing shifts indices, and a Resume in progress still needs its own.
void SequenceScheduler::Compact() {
  if (running_ > 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void SequenceScheduler::Resume(std::size_t index) {
  Sequence::Handle h = entries_[index].handle;
  entries_[index].running = true;
  ++running_;
  ++hookDepth_;
  h.resume();  // may start, stop or end sequences; entries_ may grow
  --hookDepth_;
  --running_;
  // Looked up again by index, because a sequence started during the resume may have reallocated
  // the array.
  Entry& e = entries_[index];
  e.running = false;
  if (h.done() || e.stopped) {
    Kill(index);
    return;
  }
  Schedule(e);
}

void SequenceScheduler::Schedule(Entry& e) {
  auto& promise = e.handle.promise();
  e.wait = promise.wait;
  // Inside a step the next frame is frame + 1; between steps the clock already names it. So
  // Wait(0.5) at frame 10, time 2.0, is due from frame 11 once time reaches about 2.5.
  const int64_t nextFrame = clock_.frame + (clock_.inStep ? 1 : 0);
  switch (e.wait) {
    case WaitKind::Seconds: {
      double s = promise.seconds;
      if (!(s > 0.0)) s = 0.0;  // negative and NaN waits last one frame
      e.resumeFrame = nextFrame;
      e.resumeAt = clock_.time + s;
      break;
    }
    case WaitKind::EndOfFrame:
      // Once this frame's end-of-frame walk has begun, a new wait belongs to the next frame;
      // otherwise a walk could resume it twice.
      e.resumeFrame = clock_.frame + ((clock_.inStep && clock_.pastEndOfFrame) ? 1 : 0);
      break;
    case WaitKind::None:
    case WaitKind::NextFrame:
      e.wait = WaitKind::NextFrame;
      e.resumeFrame = nextFrame;
      break;
  }
}

void SequenceScheduler::End(std::size_t index) {
  Entry& e = entries_[index];
  if (e.dead) return;
  // A running coroutine must not be destroyed, so it is only marked; Resume kills it after it
  // suspends.
  if (e.running) {
    e.stopped = true;  // destroyed once it suspends
    return;
  }
  Kill(index);
}

void SequenceScheduler::Kill(std::size_t index) {
  Entry& e = entries_[index];
  if (e.dead) return;
  // All bookkeeping comes before destroy(), so a destructor that stops sequences again finds this
  // entry dead. `e` must not be used afterwards, as the array may have moved.
  e.dead = true;
  e.stopped = true;
  --live_;
  Sequence::Handle h = std::exchange(e.handle, {});
  if (h) h.destroy();  // runs the frame's destructors, which may touch entries_
}

}  // namespace engine
