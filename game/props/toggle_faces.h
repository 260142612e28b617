#pragma once
// A two-faced toggle button that shows its new state when pressed: `Swap` flips which of its
// first two children (the "on" face and the "off" face) is shown. The level start sets the
// faces from the stored settings; this keeps them in step with later presses.
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"

namespace game::props {

class ToggleFaces : public engine::Behaviour {
 public:
  void Swap();

  static void Reflect(engine::TypeBuilder<ToggleFaces>& t) {
    t.Operation("Swap", &ToggleFaces::Swap);
  }
};

}  // namespace game::props
