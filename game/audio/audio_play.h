#pragma once
// A sound player: a scene object with an AudioSource and this behaviour. The two standing
// players of a level ("AudioMixerObject" for effects, "MusicMixerObject" for music) have `main`
// set and register with AudioMixer before their first frame. A standing player never plays
// effects itself: each Play clones its scene object at the top level, and the clone loads the
// clip, plays it once with the options of that call and destroys itself when it has ended.
// A clone is an exact copy of the standing player, so its audio source settings (mute included)
// are the standing player's at the moment of the play.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class AudioSource;
}  // namespace engine

namespace game::audio {

class AudioPlay : public engine::Behaviour {
 public:
  enum class value : int32_t { on = 0, off = 1 };

  engine::Ref<engine::AudioSource> source;  // the audio source on this object
  bool startplay = false;  // a one-shot clip started: destroy the object once it stops
  bool rndPitch = false;   // draw the pitch at random (1.0 .. 1.5) when a play starts
  float Pitch = 0.0f;      // pitch given to the source when a play starts; 1 is natural
  bool loop = false;       // whether the started clip loops
  bool music = false;      // registers as AudioMixer::music instead of AudioMixer::audio
  float volume = 0.0f;     // volume factor for the play; 0 or less means full volume
  std::vector<engine::Ref<engine::SceneObject>> Clons;
  engine::Ref<AudioPlay> main;  // set on the standing players: registers with the facade
  int32_t priority = 0;         // carried to the clone by the priority overload
  int32_t coutPlays = 0;        // plays started from this object
  value set = value::on;        // on/off switch of this player

  // Clones this object and starts the clip on the clone; then resets rndPitch and Pitch here.
  void Play(std::string_view name);
  void Play(std::string_view name, float vol);
  void Play(std::string_view name, float vol, int32_t priority);
  // Loads "Sounds/" + name onto this object's source and starts it (run on the clone).
  engine::Sequence StartPlay(std::string name);
  // Applies `set` to the source: off gives volume 0, on volume 1.
  void Check();

  // Plays `name` on this object's own source without marking it for self-destruction, looping
  // when asked; the `loop` flag is left as it was, so later clones still play once.
  void PlayOwn(std::string_view name, bool loopClip);

  static void Reflect(engine::TypeBuilder<AudioPlay>& t);

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  // Clones this object and starts `name` on the clone; null options are left as cloned.
  void PlayOnClone(std::string_view name, const float* vol, const int32_t* prio);
  // Steps 1-7 of a play start on this object; `oneShot` marks it for self-destruction.
  void StartClip(std::string_view name, bool oneShot);
  void PlayByName(std::string name) { Play(name); }
};

}  // namespace game::audio
