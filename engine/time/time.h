#pragma once
// Game time of the running engine. Read by behaviours through Behaviour::time().
#include <cstdint>

namespace engine {

struct Time {
  float deltaTime = 0.0f;        // [Units: s] game time since the previous frame
  float fixedDeltaTime = 0.02f;  // [Units: s] length of one physics step
  // [Units: s] game time of this frame: every frame's dt so far, this one's included (after 60
  // frames of 1/60 s it reads 1). It does not advance during the frame's physics steps.
  float time = 0.0f;
  double timeExact = 0.0;      // [Units: s] the same in double, for schedulers and traces
  int64_t frameCount = 0;      // frames completed before this one
  bool inPhysicsStep = false;  // true while physics-step hooks run (deltaTime is then fixed)
};

}  // namespace engine
