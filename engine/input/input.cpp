/*
 * Turns queued pointer events into per-frame state that can be polled. Push only stores events;
 * DispatchInput, run once per frame, applies them in order to the tracked pointers, records those
 * that took effect and rebuilds the touch list. The queries read that result, so their answers
 * stay the same until the next dispatch.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

void Input::Push(const RawPointerEvent& event) {
  pending_.push_back(event);
}

// The result points into tracked_, so adding or erasing an entry invalidates it; the event loop
// therefore searches again for each event.
Input::Tracked* Input::Find(int pointerId) {
  for (Tracked& t : tracked_)
    if (t.touch.pointerId == pointerId) return &t;
  return nullptr;
}

void Input::DispatchInput() {
  // What ended last frame is gone now; the rest starts the frame where it was.
  std::erase_if(tracked_, [](const Tracked& t) { return t.ended; });
  // The primary id outlives its release until the next frame, when the ended entry has been
  // erased. Fingers still held are not promoted; the next new press takes the role.
  if (primaryId_ >= 0 && !Find(primaryId_)) primaryId_ = -1;
  primaryDown_ = primaryUp_ = false;
  for (Tracked& t : tracked_) {
    t.began = false;
    t.framePosition = t.touch.position;
  }

  frameEvents_.clear();
  // The two buffers trade places each frame, so both keep their storage.
  std::vector<RawPointerEvent>& events = dispatching_;
  events.clear();
  events.swap(pending_);
  for (const RawPointerEvent& e : events) {
    Tracked* t = Find(e.pointerId);
    switch (e.kind) {
      case PointerKind::Down: {
        // The event is recorded as a Move, so readers of frameEvents never get two presses of one
        // pointer without a release between them.
        if (t && !t->ended) {
          // A second press without a release: the pointer simply moves there.
          t->touch.position = e.position;
          if (e.pointerId == primaryId_) primaryPosition_ = e.position;
          frameEvents_.push_back({e.pointerId, PointerKind::Move, e.position});
          continue;
        }
        // Removing the ended entry keeps one entry per id. The earlier release stays in
        // frameEvents_, and t must not be used after the erase.
        if (t) {
          // Lifted and pressed again within one frame: a new touch.
          std::erase_if(tracked_,
                        [&](const Tracked& x) { return x.touch.pointerId == e.pointerId; });
        }
        // Touches that ended this frame do not count, so with ten held and one lifted a new press
        // still fits. A refused pointer gets no entry, which makes its later Move and Up events
        // drop out below.
        int held = static_cast<int>(std::count_if(tracked_.begin(), tracked_.end(),
                                                  [](const Tracked& x) { return !x.ended; }));
        if (held >= kMaxPointers) continue;  // not tracked, not routed
        Tracked fresh;
        fresh.touch = Touch{e.pointerId, e.position, glm::vec2(0.0f), TouchPhase::Began};
        fresh.framePosition = e.position;
        fresh.began = true;
        tracked_.push_back(fresh);
        // The second test covers the primary pointer being lifted and pressed again within one
        // frame, when its id is still set. Down and up are then both reported for that frame.
        if (primaryId_ < 0 || primaryId_ == e.pointerId) {
          primaryId_ = e.pointerId;
          primaryDown_ = true;
          primaryHeld_ = true;
        }
        break;
      }
      case PointerKind::Move:
        // Movement without a press, such as a hovering mouse, is neither recorded nor allowed to
        // change the primary position.
        if (!t || t->ended) continue;
        t->touch.position = e.position;
        break;
      case PointerKind::Up:
        if (!t || t->ended) continue;
        t->touch.position = e.position;
        t->ended = true;
        if (e.pointerId == primaryId_) {
          primaryUp_ = true;
          primaryHeld_ = false;
        }
        break;
    }
    if (e.pointerId == primaryId_) primaryPosition_ = e.position;
    frameEvents_.push_back(e);
  }

  touches_.clear();
  for (Tracked& t : tracked_) {
    // This is the net movement over the frame: going from x 100 to 130 and back to 120 gives 20.
    t.touch.delta = t.touch.position - t.framePosition;
    // Ended is tested first, so a tap that starts and finishes within one frame shows only as
    // Ended, while primaryDown_ and primaryUp_ can both be true.
    if (t.ended)
      t.touch.phase = TouchPhase::Ended;
    else if (t.began)
      t.touch.phase = TouchPhase::Began;
    else if (t.touch.delta != glm::vec2(0.0f))
      t.touch.phase = TouchPhase::Moved;
    else
      t.touch.phase = TouchPhase::Stationary;
    touches_.push_back(t.touch);
  }
}

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= static_cast<int>(touches_.size())) return Touch{};
  return touches_[index];
}

std::optional<Touch> Input::FindTouch(int pointerId) const {
  for (const Touch& t : touches_)
    if (t.pointerId == pointerId) return t;
  return std::nullopt;
}

glm::vec2 Input::screenSize() const {
  return engine_.screenSize();
}

// Calling this again returns the subsystem already present, so events are not split between two.
Input& AddInputSystem(Engine& engine) {
  if (Input* existing = engine.Get<Input>()) return *existing;
  return engine.AddSubsystem<Input>(engine);
}

}  // namespace engine
