/*
 * Binds the model picture's settings to scene field names, after the inherited graphic fields.
 */
#include "engine/ui/model_view.h"

namespace engine {

void ModelView::Reflect(TypeBuilder<ModelView>& t) {
  t.Inherit<Graphic>()
      .Field("tilt", &ModelView::tilt)
      .Field("fieldOfView", &ModelView::fieldOfView)
      .Field("fill", &ModelView::fill);
}

}  // namespace engine
