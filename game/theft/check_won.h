#pragma once
// The getaway car's trigger volume, on which the burglar starts the level. Coming back into it
// after having left it:
//   - carrying a large item (Global.gruz): the item goes into the car (its twin of the same
//     name under "Car_01" is shown), and if that was the last loot the level is won;
//   - carrying nothing while loot remains: the burglar hides in the car for 0.12 s of door
//     animation, every resident gives up its chase and every dog stops running; the next drag
//     brings him out again inside the volume, which counts only once he has left it;
//   - carrying nothing with all loot taken: the level is won.
// Winning drives the car off, hides the burglar and the drag canvas, and 2.15 s later shows the
// win screen and reports the win. The guidance arrow is hidden while the burglar is inside.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Collider;
}  // namespace engine

namespace game::theft {

class HiddenObjectAdd;

class CheckWon : public engine::Behaviour {
 public:
  // An entry may act; false from hiding in the car until the burglar next leaves the volume.
  bool ExitCollider = true;
  engine::Ref<engine::SceneObject> car;  // "Car_01"
  int32_t count = 1;  // 1 while the burglar is counted inside the volume, 0 while outside
  engine::Ref<engine::SceneObject> arrow;  // the guidance arrow ("arrow" when the scene has one)
  engine::Ref<HiddenObjectAdd> hoADD;      // the loot list on "HiddenObject"
  engine::Ref<engine::SceneObject> PlayerControllerCanvas;  // "QJAMLC_Canvas", the drag input

  // An arrival at the car: delivers a carried item, hides the burglar, or wins.
  void Chek();
  // Hiding in the car: door clip and sound, 0.12 s, then the burglar vanishes and the house
  // calms down.
  engine::Sequence goToCar();
  // The win: the car drives off at once, the burglar vanishes after 0.15 s and the win screen
  // follows 2 s later.
  engine::Sequence ShowWon();

  static void Reflect(engine::TypeBuilder<CheckWon>& t);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void PlayCarClip(const char* clip);
  void DeliverCarriedItem();
};

}  // namespace game::theft
