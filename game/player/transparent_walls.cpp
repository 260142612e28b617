/*
 * Tracks the wall at the screen centre and the one before it, and leaves the visible change to
 * AddTransparent components placed on them. Each physics step passes a chain of early exits:
 * camera and physics world, a hit with a collider, the wall tag. Only past these do NewObject and
 * OldObject change.
 */
#include "game/player/transparent_walls.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/core/tags.h"
#include "game/player/add_transparent.h"

namespace game::player {

using engine::SceneObject;

void TransparentWalls::Reflect(engine::TypeBuilder<TransparentWalls>& t) {
  t.Field("rayDistane", &TransparentWalls::rayDistane)
      .Field("TransparentShader", &TransparentWalls::TransparentShader)
      .Field("DifShader", &TransparentWalls::DifShader);
}

void TransparentWalls::OnPhysicsStep() {
  engine::Camera* cam = engine::Camera::Main(engine());
  engine::PhysicsWorld* physics = engine().Get<engine::PhysicsWorld>();
  if (!cam || !physics) return;

  const glm::vec2 screen = engine().screenSize();
  // Integer halves: a screen 1081 px wide gives x = 540.
  const int halfWidth = static_cast<int>(screen.x) / 2;
  const int halfHeight = static_cast<int>(screen.y) / 2;
  const engine::Camera::Ray ray = cam->ScreenPointToRay(
      glm::vec3(static_cast<float>(halfWidth), static_cast<float>(halfHeight), 0.0f));
  const auto hit = physics->Raycast(ray.origin, ray.direction);
  if (!hit || !hit->collider) return;
  SceneObject& wall = hit->collider->object();
  if (!wall.CompareTag(core::kWallTag)) return;

  // With no current wall there is none to hand over to OldObject.
  if (!NewObject) {
    NewObject = &wall;
    if (!wall.GetComponent<AddTransparent>()) wall.AddComponent<AddTransparent>();
  }
  // When the ray goes from wall A to wall B, A moves to OldObject before B takes its place; the
  // other order would lose A.
  if (NewObject.get() != &wall) {
    OldObject = NewObject;
    NewObject = &wall;
  }
  if (SceneObject* previous = OldObject.get()) {
    if (auto* fader = previous->GetComponent<AddTransparent>()) engine().Destroy(*fader);
    previous->AddComponent<AddTransparent>()->Transparent = false;
  }
  if (!wall.GetComponent<AddTransparent>()) wall.AddComponent<AddTransparent>();
}

void TransparentWalls::OnTriggerEnter(engine::Collider&) {
  engine().log().Write("Trigger");
}

void TransparentWalls::OnTriggerExit(engine::Collider&) {
  engine().log().Write("ExitTrigger");
}

}  // namespace game::player
