#pragma once
// The sound facade: every sound effect is one static call that names a clip,
//   AudioMixer::Play("collect_item_07");
// forwarded to the standing effects player registered in `audio` (an AudioPlay), which clones
// itself for each play so that plays overlap freely. The clip is the resource "Sounds/" + name;
// a name with no clip plays nothing.
//
// While no standing player is registered, or after it was destroyed with its scene, every
// operation does nothing. The array overloads given an empty array play nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {
class SceneObject;
}

namespace game::audio {

class AudioMixer {
 public:
  static inline engine::Ref<engine::SceneObject> audio;  // standing effects player
  static inline engine::Ref<engine::SceneObject> music;  // standing music player

  static void init(engine::Ref<engine::SceneObject> _audio,
                   engine::Ref<engine::SceneObject> _music);
  // Natural pitch (the player's Pitch is set to 1 first).
  static void Play(std::string_view name);
  static void Play(std::string_view name, bool rndPitch);
  // One name from the array, every index equally likely.
  static void Play(const std::vector<std::string>& name, bool rndPitch);
  static void Play(std::string_view name, bool rndPitch, float volume);
  // volume 0 or less plays at full volume.
  static void Play(std::string_view name, float volume);
  static void Play(std::string_view name, float volume, int32_t priority);
  static void Play(const std::vector<std::string>& name, float volumes);
  // Stops the standing effects player's own audio source.
  static void StopMusic();
  // Plays `name` on the standing effects player itself (not a clone), looping when asked.
  static void PlayMusic(const std::string& name, bool loop);

  // Clears both references (tests share one process).
  static void ResetStatics();
};

}  // namespace game::audio
