#include "game/residents/resident_sight.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/core/global.h"
#include "game/residents/npc_controller.h"

namespace game::residents {

using engine::SceneObject;

void ResidentSight::Reflect(engine::TypeBuilder<ResidentSight>& t) {
  t.Field("viewDistance", &ResidentSight::viewDistance)
      .Field("viewAngle", &ResidentSight::viewAngle)
      .Field("eyeHeight", &ResidentSight::eyeHeight)
      .Field("sightLayers", &ResidentSight::sightLayers)
      .Field("seen", &ResidentSight::seen);
}

SceneObject* ResidentSight::Burglar() const {
  if (const auto* npc = npc_.Get(object()); npc && npc->Player) return npc->Player.get();
  return core::Global::Player.get();
}

bool ResidentSight::CanSee() const {
  const SceneObject* burglar = Burglar();
  if (!burglar || !burglar->activeInHierarchy()) return false;

  const glm::vec3 up(0.0f, eyeHeight, 0.0f);
  const glm::vec3 eye = transform().position() + up;
  const glm::vec3 to = burglar->transform().position() + up - eye;
  const float distance = glm::length(to);
  if (distance > viewDistance) return false;
  if (distance == 0.0f) return true;

  // The cone is measured on the ground plane, so a step or a slope does not hide him.
  glm::vec3 facing = transform().forward();
  facing.y = 0.0f;
  const glm::vec3 flat(to.x, 0.0f, to.z);
  if (engine::mathf::Angle(facing, flat) > viewAngle) return false;

  engine::PhysicsWorld* physics = engine().Get<engine::PhysicsWorld>();
  if (!physics) return true;
  // Nearest first: the resident's own colliders are looked past, the burglar's end the look,
  // anything else solid blocks it.
  physics->RaycastAll(eye, to / distance, distance, static_cast<uint32_t>(sightLayers),
                      engine::QueryTriggers::Ignore, hits_);
  for (const engine::RaycastHit& hit : hits_) {
    const engine::Collider* collider = hit.collider.get();
    if (!collider) continue;
    const engine::Transform& where = collider->transform();
    if (where.IsChildOf(transform())) continue;
    return where.IsChildOf(burglar->transform());
  }
  return true;
}

bool ResidentSight::Sees(glm::vec3 point, float margin, Facing facing) const {
  margin = std::max(margin, 0.0f);
  const glm::vec3 up(0.0f, eyeHeight, 0.0f);
  const glm::vec3 eye = transform().position() + up;
  const glm::vec3 to = point + up - eye;
  const float distance = glm::length(to);
  if (!(distance <= viewDistance + margin)) return false;
  if (distance == 0.0f) return true;

  if (facing == Facing::Ahead) {
    glm::vec3 ahead = transform().forward();
    ahead.y = 0.0f;
    const glm::vec3 flat(to.x, 0.0f, to.z);
    // The sides open by the angle the margin takes up at the end of the reach.
    const float wider = viewDistance + margin > 0.0f
                            ? std::atan2(margin, viewDistance) * engine::mathf::kRad2Deg
                            : 0.0f;
    if (engine::mathf::Angle(ahead, flat) > viewAngle + wider) return false;
  }

  engine::PhysicsWorld* physics = engine().Get<engine::PhysicsWorld>();
  if (!physics) return true;
  // The nearest solid hit along the look, taken again from just past it while it is the
  // resident's own collider or the burglar's (a ray starting inside a body does not meet it).
  const SceneObject* burglar = Burglar();
  const glm::vec3 dir = to / distance;
  glm::vec3 from = eye;
  float left = distance;
  constexpr int kMostLookedPast = 4;
  constexpr float kPast = 1e-3f;  // [Units: units]
  for (int i = 0; i <= kMostLookedPast && left > 0.0f; ++i) {
    const auto hit = physics->Raycast(from, dir, left, static_cast<uint32_t>(sightLayers),
                                      engine::QueryTriggers::Ignore);
    if (!hit) return true;
    const engine::Collider* collider = hit->collider.get();
    if (collider) {
      const engine::Transform& where = collider->transform();
      if (!where.IsChildOf(transform()) && !(burglar && where.IsChildOf(burglar->transform())))
        return false;
    }
    from += dir * (hit->distance + kPast);
    left -= hit->distance + kPast;
  }
  return true;
}

void ResidentSight::OnPhysicsStep() {
  const bool now = CanSee();
  const bool cameIntoSight = now && !seen;
  seen = now;
  if (!cameIntoSight || core::Global::LevelLose) return;
  NpcController* npc = npc_.Get(object());
  if (npc && npc->isActiveAndEnabled() && !npc->run) npc->RunAfterPlayer();
}

}  // namespace game::residents
