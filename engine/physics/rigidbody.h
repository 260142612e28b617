#pragma once
// Rigidbody: marks the colliders on its object and below it as one moving body. No dynamics are
// simulated: a body moves only when code or animation moves its transform, whatever its flags.
// Its colliders' contacts with solid colliders are reported (OnCollisionEnter), and its trigger
// events also reach the behaviours of the body's own object.
#include "engine/core/reflection.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody final : public Component {
 public:
  bool isKinematic = false;  // kept as set; bodies are moved by code either way
  bool useGravity = true;    // kept as set; no gravity is applied

  static void Reflect(TypeBuilder<Rigidbody>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
