/*
 * Plays door clips on contact and then opens the way. The trigger path checks the tag, plays the
 * parent's clip and starts DisableCollider, which waits before it touches the colliders.
 */
#include "game/props/door_logic.h"

#include "engine/anim/clip_animation.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/core/tags.h"

namespace game::props {

namespace {
constexpr float kPassDelay = 0.15f;  // [Units: s] from the opening clip to the open doorway
}  // namespace

void DoorLogic::Reflect(engine::TypeBuilder<DoorLogic>& t) {
  t.Field("animName", &DoorLogic::animName);
}

void DoorLogic::OnCollisionEnter(const engine::Collision&) {
  if (auto* animation = object().GetComponent<engine::ClipAnimation>()) animation->Play();
}

void DoorLogic::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag(core::kPlayerTag)) return;
  engine::Transform* parent = transform().parent();
  if (!parent) return;
  if (auto* animation = parent->object().GetComponent<engine::ClipAnimation>())
    animation->Play(animName);
  StartSequence(DisableCollider());
}

engine::Sequence DoorLogic::DisableCollider() {
  co_await engine::Wait(kPassDelay);
  // Looked up again, because the parent may have changed during the wait.
  engine::Transform* parent = transform().parent();
  if (!parent) co_return;
  // This object is one of the parent's children too, so a box collider of its own is also switched
  // off.
  for (engine::Transform* child : parent->children())
    if (auto* box = child->object().GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
}

}  // namespace game::props
