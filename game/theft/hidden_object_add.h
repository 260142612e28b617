#pragma once
// The level's loot list, on the scene object "HiddenObject". Before the first frame every direct
// child becomes stealable loot (ObjectLogic, a convex trigger mesh collider, a kinematic rigid
// body without gravity, the highlight light "Additive_light(Clone)" and a burst effect) and is
// counted into the level controller. Each frame the guidance arrow "arrow" stands at the burglar
// model and is turned toward the first loot still active, in child order. The arrow is shown in
// scene 1; in the other scenes it stays hidden until no loot remains.
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
}

namespace game::theft {

class HiddenObjectAdd : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> HiddenObjects;  // the loot, in child order
  engine::Ref<engine::SceneObject> part;   // burst effect template, one clone per loot
  engine::Ref<engine::SceneObject> arrow;  // the guidance arrow ("arrow" when the scene has one)
  engine::Ref<engine::SceneObject> nextObject;  // the loot the arrow points at, or none
  engine::Ref<engine::SceneObject> player;      // the burglar model (first child of the burglar)
  int32_t levelNum = 0;                         // the current scene number

  // Points the arrow at the first entry of HiddenObjects that is active in the scene.
  void ShowNextObject();
  // Adds an outline to every piece of loot, one every 0.3 s.
  void showOutLine();

  static void Reflect(engine::TypeBuilder<HiddenObjectAdd>& t);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void MakeStealable(engine::SceneObject& loot);
  engine::Sequence OutlineEach();
};

}  // namespace game::theft
