#pragma once
// Holds two scene references for a bar shown over a model; it has no behaviour of its own.
#include "engine/core/object.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class SceneObject;
}  // namespace engine

namespace game::props {

class UIinModel : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> bar;
  engine::Ref<engine::SceneObject> objPos;  // the object whose transform places the bar

  static void Reflect(engine::TypeBuilder<UIinModel>& t);
};

}  // namespace game::props
