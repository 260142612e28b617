/*
 * Turns its object toward the main camera every frame; without a main camera the orientation is
 * left alone.
 */
#include "game/theft/target_object.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace game::theft {

void TargetObject::OnFrame() {
  if (engine::Camera* camera = engine::Camera::Main(engine()))
    transform().LookAt(camera->transform().position());
}

}  // namespace game::theft
