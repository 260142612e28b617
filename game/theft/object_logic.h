#pragma once
// The steal behaviour of one piece of loot, attached by HiddenObjectAdd before the first frame.
//
// When the burglar (a collider tagged "Player") walks into the loot's trigger volume while not
// carrying anything, a steal starts: a progress bar fills over the steal time (Global.StealTime,
// doubled for a large item tagged "UO") while Global.voryet says he is stealing. If he is still
// inside when the time is up, the loot is taken: StealEnded is raised on the event bus (the
// level controller counts the item off, the joystick lets go), a small item vanishes, a large
// item hangs under the burglar model's "UO_parent" and marks him as loaded (Global.gruz).
// Leaving the volume breaks the steal off. Only one steal runs at a time in the whole level.
//
// Stored key: the scene-object name of a large item is set to 1 when its steal begins.
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Collider;
}  // namespace engine

namespace game::theft {

class ObjectLogic : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> bar;  // this loot's own clone of the steal progress bar
  bool enter = false;  // the burglar entered while not loaded; cleared when he leaves
  engine::Ref<engine::SceneObject> part;  // burst effect played when the steal succeeds

  // The steal: opening step, wait, and taking the item. Started only by this behaviour.
  engine::Sequence steal();

  // The loot whose steal sequence holds Global.stealProcessing now; null when none does (no
  // steal runs, or the flag was left set by a steal of an earlier scene).
  static engine::Ref<ObjectLogic> StealOwner();
  // Forgets the owner (tests share one process).
  static void ResetStatics();

  static void Reflect(engine::TypeBuilder<ObjectLogic>& t);

 protected:
  void OnStart() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void TakeSmallItem();
  void TakeLargeItem();
};

}  // namespace game::theft
