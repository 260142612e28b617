#pragma once
// The level controller: one per level scene. On creation it publishes itself, the burglar and
// the steal-bar template into Global; before its first frame it resets the per-level flags,
// applies the stored sound and vibration settings, advances the stored level counters and
// shows "Level N". Its public operations are bound to controls and animation events: the sound
// and vibration toggles, the speed booster, next level, restart and the auction screen.
//
// Stored keys: "sound" and "vibro" (1 means off), "level", "multiplyLevel", "LevelFake".
#include <cstdint>

#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"
#include "game/core/steal_ended.h"
#include "game/services/scoped_connection.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace game::core {

class GameLogic : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> interface_losing;  // the losing screen
  engine::Ref<engine::SceneObject> interface_won;     // the winning screen
  int32_t _HidenObject = 0;  // loot items of the level (set by the loot list before frame 1)
  int32_t HidenObject = 0;   // loot items still to be taken
  engine::Ref<engine::Text> HidenObjectText;  // shows HidenObject
  // The burglar's root object; its first child is the model with the animation controller.
  engine::Ref<engine::SceneObject> Player;
  engine::Ref<engine::SceneObject> Car;        // "Car_01", looked up before the first frame
  engine::Ref<engine::SceneObject> prefabBar;  // steal progress bar template (Global.bar)
  engine::Ref<engine::AudioSource> music;      // replaced by "MusicMixerObject"'s source
  engine::Ref<engine::AudioSource> audio;      // replaced by "AudioMixerObject"'s source
  engine::Ref<engine::SceneObject> MainMenu;
  bool vibro = true;                               // vibration is on
  engine::Ref<engine::SceneObject> LightObjects;   // highlight light template cloned onto loot
  engine::Ref<engine::SceneObject> b_sounds;       // sound toggle: child 0 "on" face, child 1 "off"
  engine::Ref<engine::SceneObject> b_vibro;        // vibration toggle: child 0 "on", child 1 "off"
  engine::Ref<engine::SceneObject> GetItToTheCar;  // prompt to bring the large item to the car
  engine::Ref<engine::Text> levelFake;             // shows the shown level number
  engine::Ref<engine::Image> ButtonBuster;  // booster button; its fill fraction is the charge
  engine::Ref<engine::SceneObject> win_interactiveObjectl;  // one-time hint of scene 5, optional

  // Clones the resource "prefabs/auction" under the scene object "Canvas".
  void LoadAuction();
  // Fires the speed booster when fully charged; otherwise only clicks.
  void Buster();
  // Booster end: 3 s later the speed factor goes back to 1.
  engine::Sequence DisableBuster();
  // Booster recharge: +0.0005 every 0.01 s until full, then the reload sound.
  engine::Sequence ButtonBack();
  // Plays the default clip of the clip animation on `obj`.
  void PlayAnimation(engine::Ref<engine::SceneObject> obj);
  void SoundEnable();       // toggles sound and stores "sound"
  void VibroEnable();       // toggles vibration and stores "vibro"
  void GoNextLevel();       // scene n + 1; 6 is followed by 1
  void ResetCountObject();  // writes HidenObject into HidenObjectText
  void RestartLevel();      // the current scene again
  void losing();            // logs "losing"
  // Bus handler: a steal completed; one item fewer to take.
  void OnStealEnded(StealEnded record);

  static void Reflect(engine::TypeBuilder<GameLogic>& t);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;

 private:
  Quillmoor::Scripts::Utils::ScopedConnection stealEnded_;
};

}  // namespace game::core
