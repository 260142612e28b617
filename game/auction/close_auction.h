#pragma once
// The close button's operation on the auction screen: removes the screen (the clone that the
// level controller laid over the level), which ends its carousel and bidding with it.
#include "engine/core/object.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
}  // namespace engine

namespace game::auction {

class CloseAuction : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> screen;  // the auction screen's root

  void Close();

  static void Reflect(engine::TypeBuilder<CloseAuction>& t);
};

}  // namespace game::auction
