#pragma once
// ParticleEffect: a burst or stream of particles. Headless it keeps its play state: playing runs
// for `duration` seconds of game time (forever while looping), then stops by itself.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class ParticleEffect : public Component {
 public:
  static void Reflect(TypeBuilder<ParticleEffect>& t);

  void Play();  // from the start, also when already playing
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }  // [Units: s] since Play

  float duration = 1.0f;  // [Units: s] [Limit: > 0]
  bool loop = false;
  bool playOnAwake = false;  // play whenever enabled
  // What the window draws.
  glm::vec4 startColor{1.0f};
  float startSize = 0.2f;      // [Units: units]
  float startLifetime = 1.0f;  // [Units: s]
  float startSpeed = 2.0f;     // [Units: units/s]
  float emissionRate = 20.0f;  // [Units: particles/s]

  // Moves the play time on (the render subsystem calls it in the animation phase).
  void Advance(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  float time_ = 0.0f;
};

}  // namespace engine
