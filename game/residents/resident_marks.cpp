/*
 * Draws a resident's state from what NpcController and ResidentSight hold, without writing to
 * either. OnStart finds the child objects and prepares the cone's materials. OnAfterFrame then
 * compares this frame's seen and chasing flags with the last frame's to start the "!" timer, picks
 * the "?" from the current target, and finally fits the cone. The order matters, since the "?"
 * gives way to the "!" timer updated just before it.
 */
#include "game/residents/resident_marks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "game/residents/npc_controller.h"
#include "game/residents/resident_sight.h"
#include "game/theft/interaction_objects.h"

namespace game::residents {

using engine::SceneObject;

namespace {

constexpr float kGrowTime = 0.12f;    // [Units: s] from nothing to the overshoot
constexpr float kSettleTime = 0.1f;   // [Units: s] from the overshoot to full size
constexpr float kShrinkTime = 0.15f;  // [Units: s] from full size to nothing, at the end
constexpr float kOvershoot = 1.35f;

void Show(const engine::Ref<SceneObject>& mark, bool on) {
  if (SceneObject* m = mark.get(); m && m->activeSelf() != on) m->SetActive(on);
}

engine::Ref<SceneObject> Child(SceneObject& of, const char* name) {
  engine::Transform* t = of.transform().Find(name);
  return t ? &t->object() : nullptr;
}

}  // namespace

// With 0.06 s shown the scale is 1.35 * 0.06 / 0.12 = 0.675; at 0.17 s it is halfway back from
// 1.35 to 1, so 1.175. The time left only caps this: 0.075 s left allows at most 0.5, and a
// negative value gives 0.
float MarkPopScale(float shown, float left) {
  float scale = 1.0f;
  if (shown < kGrowTime)
    scale = kOvershoot * shown / kGrowTime;
  else if (shown < kGrowTime + kSettleTime)
    scale = kOvershoot + (1.0f - kOvershoot) * (shown - kGrowTime) / kSettleTime;
  if (left < kShrinkTime) scale = std::min(scale, std::max(left, 0.0f) / kShrinkTime);
  return scale;
}

void ResidentMarks::Reflect(engine::TypeBuilder<ResidentMarks>& t) {
  t.Field("cone", &ResidentMarks::cone)
      .Field("seenMark", &ResidentMarks::seenMark)
      .Field("luredMark", &ResidentMarks::luredMark)
      .Field("coneModelAngle", &ResidentMarks::coneModelAngle)
      .Field("calmColor", &ResidentMarks::calmColor)
      .Field("chaseColor", &ResidentMarks::chaseColor)
      .Field("seenMarkTime", &ResidentMarks::seenMarkTime);
}

void ResidentMarks::OnStart() {
  // A reference already set is kept; the child's name is only the fallback.
  if (!cone) cone = Child(object(), "SightCone");
  if (!seenMark) seenMark = Child(object(), "MarkSeen");
  if (!luredMark) luredMark = Child(object(), "MarkLured");
  Show(seenMark, false);
  Show(luredMark, false);
  if (SceneObject* c = cone.get())
    for (engine::MeshRenderer* r : c->GetComponentsInChildren<engine::MeshRenderer>(true)) {
      // Both default cone colours have an alpha below 1, so the cone has to be drawn with the
      // transparent objects.
      r->material().SetRenderQueue(engine::Material::kTransparentQueue);
      r->castShadows = false;
    }
}

void ResidentMarks::ShowCone(bool chasing) {
  SceneObject* c = cone.get();
  if (!c) return;
  const ResidentSight* sight = sight_.Get(object());
  const bool shown = sight && sight->isActiveAndEnabled() && sight->viewDistance > 0.0f;
  Show(cone, shown);
  if (!shown) return;

  // The fan's edges lie at coneModelAngle; stretching it sideways by the ratio of tangents puts
  // them at the resident's own angle.
  const float model = std::clamp(coneModelAngle, 1.0f, 89.0f);
  // The limits keep the tangents finite and the divisor above zero: tan(0) would divide by zero,
  // and near 90 degrees the tangent grows without bound.
  const float real = std::clamp(sight->viewAngle, 1.0f, 89.0f);
  const float reach = sight->viewDistance;
  // With a model angle of 50, a real angle of 30 and a reach of 10, side is 10 * 0.577 / 1.192,
  // about 4.84.
  const float side = reach * std::tan(glm::radians(real)) / std::tan(glm::radians(model));
  const glm::vec3 scale(side, 1.0f, reach);
  if (c->transform().localScale() != scale) c->transform().SetLocalScale(scale);

  const int state = chasing ? 1 : 0;
  // Materials are recoloured only when the state changes; the initial -1 matches neither state, so
  // the first cone shown gets its colour.
  if (state == coneState_) return;
  coneState_ = state;
  for (engine::MeshRenderer* r : c->GetComponentsInChildren<engine::MeshRenderer>(true))
    r->material().color = chasing ? chaseColor : calmColor;
}

void ResidentMarks::ShowSeen(float dt) {
  if (seenLeft_ <= 0.0f) {
    Show(seenMark, false);
    return;
  }
  seenShown_ += dt;
  seenLeft_ -= dt;
  Show(seenMark, seenLeft_ > 0.0f);
  if (SceneObject* m = seenMark.get())
    m->transform().SetLocalScale(glm::vec3(MarkPopScale(seenShown_, seenLeft_)));
}

void ResidentMarks::OnAfterFrame() {
  const NpcController* npc = npc_.Get(object());
  const ResidentSight* sight = sight_.Get(object());
  const bool chasing = npc && npc->run;
  const bool seen = sight && sight->seen;

  // The "!" pops the moment he sees the burglar or sets off after him; the frame it pops in
  // counts from nothing.
  if ((seen && !wasSeen_) || (chasing && !wasChasing_)) {
    seenShown_ = 0.0f;
    seenLeft_ = seenMarkTime;
    ShowSeen(0.0f);
  } else {
    ShowSeen(time().deltaTime);
  }
  wasSeen_ = seen;
  wasChasing_ = chasing;

  bool lured = false;
  if (npc && !chasing)
    if (const SceneObject* target = npc->targetNow.get())
      if (const auto* device = target->GetComponent<theft::InteractionObjects>())
        lured = device->enabled;
  Show(luredMark, lured && seenLeft_ <= 0.0f);

  ShowCone(chasing);
}

}  // namespace game::residents
