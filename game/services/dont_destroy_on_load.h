#pragma once
// Keeps its scene object alive across scene loads.
#include "engine/scene/behaviour.h"

namespace Quillmoor::Scripts::Utils {

class DontDestroyOnLoad : public engine::Behaviour {
 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Utils
