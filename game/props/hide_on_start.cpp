/*
 * Switches off just the renderer; the object itself stays active.
 */
#include "game/props/hide_on_start.h"

#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace game::props {

void HideOnStart::OnStart() {
  if (auto* renderer = object().GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
}

}  // namespace game::props
