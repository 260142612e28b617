#pragma once
// The burglar's catch volume: it moves with him, and a resident's "bot" collider entering it
// catches him. The resident stops and stands, the level is lost (Global.LevelLose: the joystick
// makes the burglar fall), the phone vibrates,
// and 2 s later the level is reported as failed with the share of loot taken and the losing
// screen shows. Further catches wait until the losing screen is up. Once no loot is left, the
// guidance arrow is shown (once) and turned toward the getaway car every frame.
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Collider;
}  // namespace engine

namespace game::residents {

class PlayerCheckBot : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> arrow;   // the guidance arrow "arrow"
  engine::Ref<engine::SceneObject> Finish;  // the getaway car's door volume
  bool first = false;      // a catch is being handled; no further catch until the screen is up
  bool ShowArrow = false;  // the arrow has been switched on for the way back to the car

  // From the catch to the losing screen.
  engine::Sequence ShowLosing();

  static void Reflect(engine::TypeBuilder<PlayerCheckBot>& t);

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game::residents
