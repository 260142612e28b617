/*
 * Moves a character through the physics world if the engine has one; otherwise shifts the object
 * by the full delta and records the outcome itself.
 */
#include "engine/physics/character_mover.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"

namespace engine {

void CharacterMover::Reflect(TypeBuilder<CharacterMover>& t) {
  t.Field("center", &CharacterMover::center)
      .Field("radius", &CharacterMover::radius)
      .Field("height", &CharacterMover::height)
      .Field("stepOffset", &CharacterMover::stepOffset)
      .Field("slopeLimit", &CharacterMover::slopeLimit)
      .Field("skinWidth", &CharacterMover::skinWidth);
}

uint8_t CharacterMover::Move(glm::vec3 delta) {
  // Leaves flags_ and velocity_ untouched, so isGrounded() still answers from the last move.
  if (!isActiveAndEnabled()) return kCollidedNone;
  if (auto* world = engine().Get<PhysicsWorld>()) return world->MoveCharacter(*this, delta);
  // Nothing to collide with.
  transform().SetPosition(transform().position() + delta);
  flags_ = kCollidedNone;
  const float dt = engine().time().deltaTime;
  // A frame of zero length gives zero velocity instead of a division by zero; 0.1 units in 0.02 s
  // gives 5.
  velocity_ = dt > 0.0f ? delta / dt : glm::vec3(0.0f);
  return flags_;
}

}  // namespace engine
