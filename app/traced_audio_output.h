#pragma once
// Plays through another output and writes each play to a trace (kind "sound", the clip's name),
// as the headless runs' silent output does: the window's sounds appear in its trace.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/log/trace.h"

namespace burglar {

class TracedAudioOutput final : public engine::AudioOutput {
 public:
  TracedAudioOutput(engine::AudioOutput& inner, engine::Trace& trace)
      : inner_(inner), trace_(trace) {}

  void Play(engine::ObjectId source, const engine::AudioClipRef& clip,
            const engine::PlaybackSettings& settings) override {
    if (clip) trace_.Sound(clip->name);
    inner_.Play(source, clip, settings);
  }
  void Stop(engine::ObjectId source) override { inner_.Stop(source); }
  void SetVolume(engine::ObjectId source, float volume) override {
    inner_.SetVolume(source, volume);
  }
  void SetMute(engine::ObjectId source, bool mute) override { inner_.SetMute(source, mute); }
  void SetPitch(engine::ObjectId source, float pitch) override { inner_.SetPitch(source, pitch); }
  void SetLoop(engine::ObjectId source, bool loop) override { inner_.SetLoop(source, loop); }

 private:
  engine::AudioOutput& inner_;
  engine::Trace& trace_;
};

}  // namespace burglar
