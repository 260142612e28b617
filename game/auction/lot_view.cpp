/*
 * Moves the x and y scale in even steps toward 1 or 0, whichever the controller's bool asks for;
 * the first size is set without a transition.
 */
#include "game/auction/lot_view.h"

#include <algorithm>

#include "engine/anim/animation_controller.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "game/core/animation_names.h"

namespace game::auction {

void LotView::Reflect(engine::TypeBuilder<LotView>& t) {
  t.Field("showTime", &LotView::showTime);
}

void LotView::OnStart() {
  SetSize(Target());
}

void LotView::OnAfterFrame() {
  const float target = Target();
  const float size = transform().localScale().x;
  if (size == target) return;
  // With showTime 0.2 and a frame of 0.05 s the step is 0.25, four frames in all; a showTime of 0
  // or less jumps there at once.
  const float step = showTime > 0.0f ? time().deltaTime / showTime : 1.0f;
  SetSize(size < target ? std::min(size + step, target) : std::max(size - step, target));
}

float LotView::Target() const {
  const auto* anim = object().GetComponent<engine::AnimationController>();
  return anim && anim->GetBool(core::kShowParam) ? 1.0f : 0.0f;
}

void LotView::SetSize(float size) {
  transform().SetLocalScale(glm::vec3(size, size, 1.0f));
}

}  // namespace game::auction
