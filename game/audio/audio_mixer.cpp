/*
 * Lets game code play sounds by name without holding a reference: each call looks up the AudioPlay
 * on the object given to init and passes the request on. Before init, or once that object is
 * destroyed, calls do nothing. The Play overloads differ in which of the player's fields they set
 * first; the others stay as they were.
 */
#include "game/audio/audio_mixer.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_play.h"

namespace game::audio {

namespace {

// The registered standing effects player, or null while none is registered or after it was
// destroyed with its scene.
AudioPlay* Player() {
  engine::SceneObject* object = AudioMixer::audio.get();
  if (!object || object->isDestroyed()) return nullptr;
  return object->GetComponent<AudioPlay>();
}

// One of `names`, every index equally likely; null for an empty array.
const std::string* Pick(AudioPlay& player, const std::vector<std::string>& names) {
  if (names.empty()) return nullptr;
  // The end is excluded, so three names give 0, 1 or 2, each a valid index.
  const int32_t index = player.engine().random().Range(0, static_cast<int32_t>(names.size()));
  return &names[static_cast<std::size_t>(index)];
}

}  // namespace

void AudioMixer::init(engine::Ref<engine::SceneObject> _audio,
                      engine::Ref<engine::SceneObject> _music) {
  audio = _audio;
  music = _music;
}

void AudioMixer::Play(std::string_view name) {
  if (AudioPlay* player = Player()) {
    // No other overload sets Pitch; `rndPitch` is left alone here.
    player->Pitch = 1.0f;
    player->Play(name);
  }
}

void AudioMixer::Play(std::string_view name, bool rndPitch) {
  if (AudioPlay* player = Player()) {
    player->rndPitch = rndPitch;
    player->Play(name);
  }
}

void AudioMixer::Play(const std::vector<std::string>& name, bool rndPitch) {
  AudioPlay* player = Player();
  if (!player || name.empty()) return;
  player->rndPitch = rndPitch;
  // Pick returns null only for an empty list, which was turned away above.
  player->Play(*Pick(*player, name));
}

void AudioMixer::Play(std::string_view name, bool rndPitch, float volume) {
  if (AudioPlay* player = Player()) {
    player->rndPitch = rndPitch;
    player->Play(name, volume);
  }
}

// Give the volume as a float: an int or a double converts equally well to bool, which makes the
// call ambiguous.
void AudioMixer::Play(std::string_view name, float volume) {
  if (AudioPlay* player = Player()) player->Play(name, volume);
}

void AudioMixer::Play(std::string_view name, float volume, int32_t priority) {
  if (AudioPlay* player = Player()) player->Play(name, volume, priority);
}

void AudioMixer::Play(const std::vector<std::string>& name, float volumes) {
  AudioPlay* player = Player();
  if (!player || name.empty()) return;
  player->Play(*Pick(*player, name), volumes);
}

// Acts on `audio`, the object PlayMusic also goes through, and not on `music`. It needs only an
// AudioSource there, not an AudioPlay.
void AudioMixer::StopMusic() {
  engine::SceneObject* object = audio.get();
  if (!object || object->isDestroyed()) return;
  if (auto* source = object->GetComponent<engine::AudioSource>()) source->Stop();
}

void AudioMixer::PlayMusic(const std::string& name, bool loop) {
  if (AudioPlay* player = Player()) player->PlayOwn(name, loop);
}

// The references are static and outlive a scene; after this, calls stay silent until init runs
// again.
void AudioMixer::ResetStatics() {
  audio.Reset();
  music.Reset();
}

}  // namespace game::audio
