/*
 * Keeps the playback position by counting game time, and tells the audio subsystem's output about
 * starts, stops and changed settings. Play and Stop set the playing state and the position;
 * Advance moves the position and ends a clip that has run out. Nothing is asked back from the
 * output, so a source behaves the same without one. Volume, pitch, loop and mute are forwarded
 * only while playing, as Play sends them all together.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// NaN gives the lower bound; std::clamp would hand it back unchanged.
float Clamp(float v, float lo, float hi) {
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}
}  // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip_)
      .Field("volume", &AudioSource::volume_)
      .Field("pitch", &AudioSource::pitch_)
      .Field("loop", &AudioSource::loop_)
      .Field("mute", &AudioSource::mute_)
      .Field("priority", &AudioSource::priority_)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop);
}

AudioOutput* AudioSource::output() const {
  AudioSystem* audio = engine().Get<AudioSystem>();
  return audio ? &audio->output() : nullptr;
}

PlaybackSettings AudioSource::settings() const {
  PlaybackSettings s;
  s.volume = mute() ? 0.0f : volume();
  s.pitch = pitch();
  s.loop = loop_;
  s.mute = mute_;
  s.priority = priority();
  s.startTime = static_cast<float>(time_);
  return s;
}

// Clamped on reading too: Reflect binds the raw field, so a loaded value does not pass through
// SetVolume. Pitch and priority do the same.
float AudioSource::volume() const {
  return Clamp(volume_, 0.0f, 1.0f);
}
float AudioSource::pitch() const {
  return Clamp(pitch_, 0.0f, 3.0f);
}
int AudioSource::priority() const {
  return std::clamp(priority_, 0, 256);
}

// The position goes back to 0 even when the source then stays silent for lack of a clip or because
// it is disabled.
void AudioSource::Play() {
  if (playing_) Stop();
  time_ = 0.0;
  if (!clip_ || !isActiveAndEnabled()) return;
  playing_ = true;
  if (AudioOutput* out = output()) out->Play(id(), clip_, settings());
}

void AudioSource::Stop() {
  if (playing_) {
    if (AudioOutput* out = output()) out->Stop(id());
  }
  playing_ = false;
  time_ = 0.0;
}

void AudioSource::SetClip(AudioClipRef clip) {
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
  volume_ = Clamp(v, 0.0f, 1.0f);
  if (playing_)
    if (AudioOutput* out = output()) out->SetVolume(id(), mute_ ? 0.0f : volume_);
}

void AudioSource::SetPitch(float p) {
  pitch_ = Clamp(p, 0.0f, 3.0f);
  if (playing_)
    if (AudioOutput* out = output()) out->SetPitch(id(), pitch_);
}

void AudioSource::SetLoop(bool on) {
  loop_ = on;
  if (playing_)
    if (AudioOutput* out = output()) out->SetLoop(id(), on);
}

void AudioSource::SetMute(bool on) {
  mute_ = on;
  if (playing_)
    if (AudioOutput* out = output()) out->SetMute(id(), on);
}

void AudioSource::SetPriority(int p) {
  priority_ = std::clamp(p, 0, 256);
}

void AudioSource::SetTime(float seconds) {
  double length = clip_ ? clip_->lengthExact() : 0.0;
  time_ = std::clamp(static_cast<double>(std::isnan(seconds) ? 0.0f : seconds), 0.0, length);
}

void AudioSource::Advance(float dt) {
  if (!playing_) return;
  double length = clip_ ? clip_->lengthExact() : 0.0;
  // At pitch 0 the position stands still and the source stays playing.
  time_ += static_cast<double>(dt) * pitch();
  if (time_ < length) return;
  if (loop_ && length > 0.0) {
    // The overshoot is kept: 2.3 s into a 2 s loop becomes 0.3 s, also when one step spans several
    // passes. An empty clip never gets here, as fmod by 0 gives NaN; it ends below even when
    // looping.
    time_ = std::fmod(time_, length);
    return;
  }
  playing_ = false;
  time_ = 0.0;
  if (AudioOutput* out = output()) out->Stop(id());
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace engine
