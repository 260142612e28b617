#pragma once
// A clock that advances by the same frame step every frame (headless runs, tests).
#include "engine/platform/clock.h"

namespace engine {

class SimulatedClock final : public Clock {
 public:
  explicit SimulatedClock(float frameStep = 1.0f / 60.0f) : frameStep_(frameStep) {}
  float NextFrameDelta() override { return frameStep_; }
  float frameStep() const { return frameStep_; }  // [Units: s]

 private:
  float frameStep_;
};

}  // namespace engine
