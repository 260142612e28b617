#pragma once
// Told as each phase of Engine::Step begins (0 to 8, see engine.h) and once more with -1 when the
// frame is over, so a tool can time the phases (the window's inspector draws them). Observing
// changes nothing in the frame.
namespace engine {

class PhaseObserver {
 public:
  virtual ~PhaseObserver() = default;
  virtual void PhaseBegins(int phase) = 0;
};

}  // namespace engine
