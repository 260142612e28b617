#pragma once
// The process-wide record through which the behaviours of a level find each other and share the
// game's few flags. It has no instances: static fields that keep their values across scene loads
// (nothing is stored between runs), plus the two material mode switches of see-through walls.
//
// The three references point into the level scene that is loaded now; after another scene load
// they read as null until the next level controller is created and replaces them.
#include <string>

#include "engine/core/object.h"

namespace engine {
class SceneObject;
class Material;
}  // namespace engine

namespace game::core {

class GameLogic;

struct Global {
  // The controller of the level scene that is loaded now; set by GameLogic on creation.
  static inline engine::Ref<::game::core::GameLogic> GameLogic;
  // The burglar's root object (GameLogic.Player); its first child is the burglar model.
  static inline engine::Ref<engine::SceneObject> Player;
  // Template of the steal progress bar, cloned once per stealable object.
  static inline engine::Ref<engine::SceneObject> bar;
  // [Units: s] base duration of one steal (doubled for large items).
  static inline float StealTime = 1.0f;
  // A steal is under way: the burglar stands at an object and is taking it.
  static inline bool voryet = false;
  // The burglar carries a large item (tag "UO") on his back.
  static inline bool gruz = false;
  // A resident caught the burglar and the losing screen is not yet shown.
  static inline bool LevelLose = false;
  // A level controller has been created at least once in this run.
  static inline bool GameLoaded = false;
  // A steal sequence is running; only one may run at a time.
  static inline bool stealProcessing = false;
  // Scene-object name of the lot the auction carousel shows now.
  static inline std::string UO_name;
  // Factor on the burglar's walking speed; 2 while the speed booster is active.
  static inline float MultiplySpeed = 1.0f;
  // The one-time hint of scene number 5 has been shown in this run.
  static inline bool ShowHind = false;

  // Switches `material` to alpha-blended rendering; its colour's alpha then sets how see-through
  // it is. The colour itself is left alone.
  static void ToFadeMode(engine::Material& material);
  // Switches `material` back to opaque rendering with the shader's own queue.
  static void ToOpaqueMode(engine::Material& material);

  // Puts every field back to its value at the start of a run (tests share one process).
  static void ResetStatics();
};

}  // namespace game::core
