#pragma once
// A door: a solid collision plays the door's own default clip; the burglar (tag "Player")
// entering its trigger plays `animName` on the parent's clip animation, and 0.15 s later the box
// colliders of the parent's direct children are switched off so he can pass.
#include <string>

#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::props {

class DoorLogic : public engine::Behaviour {
 public:
  std::string animName;  // opening clip on the parent's clip animation

  engine::Sequence DisableCollider();

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<DoorLogic>& t);
};

}  // namespace game::props
