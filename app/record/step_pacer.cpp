#include "app/record/step_pacer.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "app/simulate.h"

namespace burglar {

bool StepPacer::Handle(const SDL_Event& e) {
  if (!controls_ || e.type != SDL_KEYDOWN) return false;
  switch (e.key.keysym.sym) {
    case SDLK_SPACE:
      if (!e.key.repeat) paused_ = !paused_;
      owed_ = 0.0;
      return true;
    case SDLK_PERIOD:
      if (paused_) ++singleSteps_;
      return true;
    case SDLK_LEFTBRACKET:
      speed_ = std::max(kSlowest, speed_ / 2.0);
      return true;
    case SDLK_RIGHTBRACKET:
      speed_ = std::min(kFastest, speed_ * 2.0);
      return true;
    default:
      return false;
  }
}

int StepPacer::StepsFor(double realSeconds) {
  if (paused_) {
    owed_ = 0.0;
    return std::exchange(singleSteps_, 0);
  }
  owed_ += std::max(0.0, realSeconds) * speed_;
  const double step = static_cast<double>(kFrameStep);
  // A step is taken a little early: a display at the game's own rate, whose frames come a
  // fraction of a millisecond early or late, then shows one step each frame instead of now none,
  // now two.
  int steps = 0;
  while (owed_ >= step - kSlack && steps < kMostStepsPerFrame) {
    owed_ -= step;
    ++steps;
  }
  if (steps == kMostStepsPerFrame) owed_ = 0.0;  // too slow to keep up: the game slows instead
  return steps;
}

}  // namespace burglar
