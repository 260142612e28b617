/*
 * Steps the animation components once per frame, controllers before clip animations, and registers
 * their types and the subsystem with the engine.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animation_controller.h"
#include "engine/anim/clip_animation.h"
#include "engine/core/engine.h"

namespace engine {

void AnimationSystem::UpdateAnimation(float dt) {
  // Activity is tested just before each step, so a component switched off by an earlier one is
  // skipped.
  for (AnimationController* c : engine_.FindLive<AnimationController>())
    if (c->isActiveAndEnabled()) c->Update(dt);
  for (ClipAnimation* c : engine_.FindLive<ClipAnimation>())
    if (c->isActiveAndEnabled()) c->Update(dt);
}

void RegisterAnimTypes(TypeRegistry& types) {
  types.Add<AnimationController>("AnimationController");
  types.Add<ClipAnimation>("ClipAnimation");
}

AnimationSystem& AddAnimationSystem(Engine& engine) {
  if (AnimationSystem* existing = engine.Get<AnimationSystem>()) return *existing;
  return engine.AddSubsystem<AnimationSystem>(engine);
}

}  // namespace engine
