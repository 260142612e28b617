/*
 * Keeps the play state of an effect as a flag and a clock. Play and Stop both reset the clock,
 * Advance moves it, and enabling or disabling the component drives the same two methods.
 */
#include "engine/render/particle_effect.h"

namespace engine {

void ParticleEffect::Reflect(TypeBuilder<ParticleEffect>& t) {
  t.Field("duration", &ParticleEffect::duration)
      .Field("loop", &ParticleEffect::loop)
      .Field("playOnAwake", &ParticleEffect::playOnAwake)
      .Field("startColor", &ParticleEffect::startColor)
      .Field("startSize", &ParticleEffect::startSize)
      .Field("startLifetime", &ParticleEffect::startLifetime)
      .Field("startSpeed", &ParticleEffect::startSpeed)
      .Field("emissionRate", &ParticleEffect::emissionRate)
      .Operation("Play", &ParticleEffect::Play)
      .Operation("Stop", &ParticleEffect::Stop);
}

void ParticleEffect::Play() {
  playing_ = true;
  time_ = 0.0f;
}

void ParticleEffect::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

// A looping effect wraps and keeps the remainder: with duration 1, a time of 2.25 becomes 0.25.
// Without a positive duration the subtraction could never finish, so the clock just runs on.
void ParticleEffect::Advance(float dt) {
  if (!playing_) return;
  time_ += dt;
  if (!loop) {
    if (time_ >= duration) Stop();
  } else if (duration > 0.0f) {
    while (time_ >= duration) time_ -= duration;
  }
}

void ParticleEffect::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  Stop();
}

}  // namespace engine
