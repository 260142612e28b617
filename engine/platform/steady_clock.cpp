/*
 * Measures the time between successive calls, held within 0..maxDelta_. The unclamped reading is
 * stored, so a stall's excess is dropped.
 */
#include "engine/platform/steady_clock.h"

#include <algorithm>

namespace engine {

float SteadyClock::NextFrameDelta() {
  const auto now = std::chrono::steady_clock::now();
  float delta = 0.0f;
  if (last_) delta = std::chrono::duration<float>(now - *last_).count();
  last_ = now;
  return std::clamp(delta, 0.0f, maxDelta_);
}

}  // namespace engine
