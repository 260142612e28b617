/*
 * Each call closes the running phase and opens the next, so a phase's time includes everything up
 * to the following call.
 */
#include "app/inspector/phase_times.h"

namespace burglar {

void PhaseTimes::PhaseBegins(int phase) {
  const Clock::time_point now = Clock::now();
  if (current_ >= 0 && current_ < kPhases)
    frame_[static_cast<std::size_t>(current_)] +=
        std::chrono::duration<float, std::milli>(now - start_).count();
  // A negative phase ends the frame; a second in a row records nothing.
  if (phase < 0 && current_ >= 0) {
    float total = 0.0f;
    for (float ms : frame_) total += ms;
    last_ = frame_;
    frame_.fill(0.0f);
    history_[next_] = total;
    next_ = (next_ + 1) % kFrames;
    ++frames_;
  }
  current_ = phase;
  start_ = now;
}

}  // namespace burglar
