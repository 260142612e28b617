#pragma once
// The in-level restart button: reports the level as failed with the progress made, then loads
// the same scene again.
#include <cstdint>

#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::core {

class ButtonsAction : public engine::Behaviour {
 public:
  int32_t precent = 0;  // the last progress percentage reported

  void ReloadLevel();

  static void Reflect(engine::TypeBuilder<ButtonsAction>& t);
};

}  // namespace game::core
