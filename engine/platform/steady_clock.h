#pragma once
// Frame times from the machine's steady clock (the window). A stall longer than `maxDelta`
// (a breakpoint, a suspended laptop) counts as `maxDelta`, so game time never jumps far.
#include <chrono>
#include <optional>

#include "engine/platform/clock.h"

namespace engine {

class SteadyClock final : public Clock {
 public:
  explicit SteadyClock(float maxDelta = 1.0f / 3.0f) : maxDelta_(maxDelta) {}
  float NextFrameDelta() override;  // 0 on the first call

 private:
  float maxDelta_;  // [Units: s]
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace engine
