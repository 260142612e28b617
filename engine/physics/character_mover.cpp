#include "engine/physics/character_mover.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/physics/physics_world_impl.h"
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

bool CharacterMover::DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                                   std::string& error) const {
  if (!std::isfinite(radius) || radius <= 0.0f) {
    error = fmt::format("radius {} must be above zero", radius);
    return false;
  }
  if (!std::isfinite(height) || height < 0.0f) {
    error = fmt::format("height {} must not be below zero", height);
    return false;
  }
  const glm::vec3 s = glm::abs(scale);
  if (!std::isfinite(s.x + s.y + s.z) || std::max(s.x, s.z) <= 0.0f || s.y <= 0.0f) {
    error = fmt::format("the object's scale ({}, {}, {}) leaves the capsule without volume",
                        scale.x, scale.y, scale.z);
    return false;
  }
  // Grown a little past the skin the mover keeps to surfaces, so that what it rests against
  // counts as touching.
  const float margin = 1.25f * std::max(skinWidth, 0.0f);
  out.kind = physics::ShapeKind::Capsule;
  out.axis = 1;
  out.radius = radius * std::max(s.x, s.z) + margin;
  out.height = std::max(height * s.y, 2.0f * radius * std::max(s.x, s.z)) + 2.0f * margin;
  return true;
}

bool CharacterMover::ReadShapeInputs(ShapeInputs& out) const {
  out = {center, glm::vec4(radius, height, skinWidth, 0.0f), 0, isTrigger};
  return true;
}

uint8_t CharacterMover::Move(glm::vec3 delta) {
  if (!isActiveAndEnabled()) return kCollidedNone;
  auto* world = engine().Get<PhysicsWorld>();
  if (!world) {  // nothing to collide with
    transform().SetPosition(transform().position() + delta);
    flags_ = kCollidedNone;
    const float dt = engine().time().deltaTime;
    velocity_ = dt > 0.0f ? delta / dt : glm::vec3(0.0f);
    return flags_;
  }
  world->impl_->MoveCharacter(*this, delta, flags_, velocity_);
  return flags_;
}

}  // namespace engine
