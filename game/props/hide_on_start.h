#pragma once
// Disables its own object's renderer before the first frame.
#include "engine/scene/behaviour.h"

namespace game::props {

class HideOnStart : public engine::Behaviour {
 protected:
  void OnStart() override;
};

}  // namespace game::props
