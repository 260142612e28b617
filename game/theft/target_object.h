#pragma once
// Turns its scene object to face the main camera every frame (labels and icons over loot).
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"

namespace game::theft {

class TargetObject : public engine::Behaviour {
 public:
  static void Reflect(engine::TypeBuilder<TargetObject>&) {}

 protected:
  void OnFrame() override;
};

}  // namespace game::theft
