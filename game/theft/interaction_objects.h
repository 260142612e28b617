#pragma once
// A household device (water, light or radio) that the burglar switches on to lure a resident
// away. Standing in its trigger volume for 1 s fills a bar; then the device is on, its children
// (its icon among them) are hidden and the assigned resident `bot` walks over. Any resident's
// "bot" collider reaching the volume switches it off again, shows the icon of its kind and sends
// that resident back to waypoint 0 of its patrol.
//
// `enabled` is this device's own "switched on" flag, not the behaviour's on/off switch
// (isEnabled / SetEnabled).
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Collider;
class ParticleEffect;
}  // namespace engine

namespace game::residents {
class NpcController;
}

namespace game::theft {

class InteractionObjects : public engine::Behaviour {
 public:
  enum class Interactive : int32_t { water = 0, light = 1, radio = 2 };

  engine::Ref<residents::NpcController> bot;           // the resident this device lures
  Interactive ChooseIntaractive = Interactive::water;  // the kind of device
  // Icon effects indexed by kind: 0 water, 1 light, 2 radio.
  std::vector<engine::Ref<engine::ParticleEffect>> IconsInteractive;
  engine::Ref<engine::SceneObject> bar;  // this device's clone of prefabBar, made before frame 1
  // Progress bar template; its root's animation controller has the float "speed2".
  engine::Ref<engine::SceneObject> prefabBar;
  bool enabled = false;  // switched on: set when the bar starts, cleared when a resident arrives

  // Shows the icon of the device's kind; a kind without an icon shows none.
  void Init();
  // Switching on: the bar fills for 1 s, then the resident is lured and the children hidden.
  engine::Sequence showBar();

  static void Reflect(engine::TypeBuilder<InteractionObjects>& t);

 protected:
  void OnStart() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game::theft
