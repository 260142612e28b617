/*
 * Exposes the bar and its position object to reflection under their field names.
 */
#include "game/props/ui_in_model.h"

#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"

namespace game::props {

void UIinModel::Reflect(engine::TypeBuilder<UIinModel>& t) {
  t.Field("bar", &UIinModel::bar).Field("objPos", &UIinModel::objPos);
}

}  // namespace game::props
