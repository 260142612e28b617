#pragma once
// Slides the settings panel in and out with the two clips of its own clip animation: the first
// clip slides it in, the second slides it out.
#include <string>
#include <vector>

#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::core {

class SettingsButton : public engine::Behaviour {
 public:
  std::vector<std::string> animlist;  // clip names of the animation, in its order
  bool show = false;                  // the panel is shown

  void ShowSettings();

  static void Reflect(engine::TypeBuilder<SettingsButton>& t);

 protected:
  void OnStart() override;
};

}  // namespace game::core
