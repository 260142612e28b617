#pragma once
// Where frame times come from: a simulated clock with a fixed frame step (headless, tests) or
// the machine's steady clock (window).
namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the previous call (the first call returns the frame step or 0).
  virtual float NextFrameDelta() = 0;
};

}  // namespace engine
