#pragma once
// A patrol waypoint's trigger volume: a resident's "bot" collider entering it starts that
// resident's next leg. The collider sits on a direct child of the resident's scene object.
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"

namespace engine {
class Collider;
}

namespace game::residents {

class NpcController;

class StateDetection : public engine::Behaviour {
 public:
  engine::Ref<NpcController> bot;  // the resident that last entered

  static void Reflect(engine::TypeBuilder<StateDetection>& t);

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game::residents
