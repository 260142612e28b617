/*
 * Makes objects on layer 2 pass through one another, set in OnCreate; without a physics world
 * nothing changes.
 */
#include "game/props/set_physics_layers_matrix.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace game::props {

namespace {
constexpr int kPassThroughLayer = 2;
}  // namespace

void SetPhysicsLayersMatrix::OnCreate() {
  if (auto* physics = engine().Get<engine::PhysicsWorld>())
    physics->IgnoreLayerCollision(kPassThroughLayer, kPassThroughLayer, true);
}

}  // namespace game::props
