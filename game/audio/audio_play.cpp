#include "game/audio/audio_play.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"

namespace game::audio {

namespace {

constexpr float kMinRandomPitch = 100.0f;  // random pitch, in hundredths
constexpr float kMaxRandomPitch = 150.0f;

// Position of `self` among the AudioPlay components of its object, so the clone's copy of this
// very component is found even on an object with several players.
std::size_t IndexOf(const AudioPlay& self) {
  std::size_t index = 0;
  for (const auto& c : self.object().components()) {
    const AudioPlay* play = c->isDestroyed() ? nullptr : engine::ComponentCast<AudioPlay>(c.get());
    if (!play) continue;
    if (play == &self) return index;
    ++index;
  }
  return 0;
}

// The `index`th AudioPlay of `object` (as IndexOf counts), or null.
AudioPlay* PlayAt(const engine::SceneObject& object, std::size_t index) {
  for (const auto& c : object.components()) {
    AudioPlay* play = c->isDestroyed() ? nullptr : engine::ComponentCast<AudioPlay>(c.get());
    if (play && index-- == 0) return play;
  }
  return nullptr;
}

}  // namespace

void AudioPlay::Reflect(engine::TypeBuilder<AudioPlay>& t) {
  t.Field("source", &AudioPlay::source)
      .Field("startplay", &AudioPlay::startplay)
      .Field("rndPitch", &AudioPlay::rndPitch)
      .Field("Pitch", &AudioPlay::Pitch)
      .Field("loop", &AudioPlay::loop)
      .Field("music", &AudioPlay::music)
      .Field("volume", &AudioPlay::volume)
      .Field("Clons", &AudioPlay::Clons)
      .Field("main", &AudioPlay::main)
      .Field("priority", &AudioPlay::priority)
      .Field("coutPlays", &AudioPlay::coutPlays)
      .Field("set", &AudioPlay::set)
      .Operation("Play", &AudioPlay::PlayByName)
      .Operation("Check", &AudioPlay::Check);
}

void AudioPlay::OnStart() {
  source = object().GetComponent<engine::AudioSource>();
  if (!main) return;
  if (music) {
    AudioMixer::music = &object();
  } else {
    AudioMixer::audio = &object();
    // The effects are read now, with the level, rather than at their first play in it (an
    // engine without an audio system keeps no clips: it reads each at its play).
    if (auto* clips = engine().Get<engine::AudioSystem>())
      for (const char* clip : kSoundClips) clips->LoadClip("Sounds/", clip);
  }
}

void AudioPlay::OnFrame() {
  if (!startplay) return;
  const engine::AudioSource* playing = source.get();
  if (!playing || !playing->isPlaying()) engine().Destroy(object());
}

void AudioPlay::Play(std::string_view name) {
  PlayOnClone(name, nullptr, nullptr);
}

void AudioPlay::Play(std::string_view name, float vol) {
  PlayOnClone(name, &vol, nullptr);
}

void AudioPlay::Play(std::string_view name, float vol, int32_t prio) {
  PlayOnClone(name, &vol, &prio);
}

void AudioPlay::PlayOnClone(std::string_view name, const float* vol, const int32_t* prio) {
  engine::SceneObject& self = object();
  // A clone of an inactive player could never start nor end: it would only pile up.
  if (self.activeInHierarchy() && isEnabled()) {
    engine::SceneObject& clone = engine().Clone(self, nullptr);
    clone.transform().SetPosition(self.transform().position());
    clone.transform().SetRotation(self.transform().rotation());
    AudioPlay* copy = PlayAt(clone, IndexOf(*this));
    ++coutPlays;
    if (copy) {
      copy->main.Reset();
      if (vol) copy->volume = *vol;
      if (prio) copy->priority = *prio;
      // What StartPlay does, called straight: that sequence ends in its first step, which a
      // started sequence runs at once.
      copy->StartClip(name, true);
    }
  }
  rndPitch = false;
  Pitch = 1.0f;
}

engine::Sequence AudioPlay::StartPlay(std::string name) {
  StartClip(name, true);
  co_return;
}

void AudioPlay::StartClip(std::string_view name, bool oneShot) {
  source = object().GetComponent<engine::AudioSource>();
  engine::AudioSource* out = source.get();
  if (!out) {
    startplay = oneShot;  // nothing to play: a clone goes away at its next frame
    return;
  }
  out->SetClip(engine::LoadAudioClip(engine(), "Sounds/", name));
  float level = 0.0f;
  if (set == value::on) {
    level = 1.0f;
    if (volume > 0.0f) level = 1.0f * volume;
  }
  out->SetVolume(level);
  out->SetPitch(Pitch);
  out->SetLoop(loop);
  if (rndPitch) out->SetPitch(engine().random().Range(kMinRandomPitch, kMaxRandomPitch) / 100.0f);
  out->Play();
  if (!out->loop() && oneShot) startplay = true;
}

void AudioPlay::Check() {
  if (engine::AudioSource* out = source.get()) out->SetVolume(set == value::off ? 0.0f : 1.0f);
}

void AudioPlay::PlayOwn(std::string_view name, bool loopClip) {
  const bool oneShotLoop = loop;
  loop = loopClip;
  Pitch = 1.0f;
  StartClip(name, false);
  loop = oneShotLoop;  // later clones copy this flag: they must still play once
}

}  // namespace game::audio
