#include "engine/physics/rigidbody.h"

#include "engine/core/engine.h"
#include "engine/physics/internal/physics_world_impl.h"

namespace engine {

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("isKinematic", &Rigidbody::isKinematic).Field("useGravity", &Rigidbody::useGravity);
}

// Colliders below a body change owner and motion: the world works them out again.
void Rigidbody::OnEnable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->OwnersChanged();
}

void Rigidbody::OnDisable() {
  if (auto* world = engine().Get<PhysicsWorld>()) world->impl_->OwnersChanged();
}

}  // namespace engine
