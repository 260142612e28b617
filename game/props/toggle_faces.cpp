#include "game/props/toggle_faces.h"

#include "engine/scene/scene_object.h"

namespace game::props {

void ToggleFaces::Swap() {
  engine::Transform* on = transform().GetChild(0);
  engine::Transform* off = transform().GetChild(1);
  if (!on || !off) return;  // a button without both faces has nothing to swap
  const bool showOn = !on->object().activeSelf();
  on->object().SetActive(showOn);
  off->object().SetActive(!showOn);
}

}  // namespace game::props
