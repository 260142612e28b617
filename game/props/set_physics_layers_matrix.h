#pragma once
// On creation, switches off collisions among objects of physics layer 2 (they still collide with
// every other layer). The setting is global and lasts for the rest of the run.
#include "engine/scene/behaviour.h"

namespace game::props {

class SetPhysicsLayersMatrix : public engine::Behaviour {
 protected:
  void OnCreate() override;
};

}  // namespace game::props
