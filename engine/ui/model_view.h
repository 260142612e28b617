#pragma once
// ModelView: the models below its object drawn as a picture in its rectangle, with a camera of
// their own and the light of the level, instead of in the world (an item shown on a screen):
//
//   {"name": "Item", "components": [{"type": "UIRect", "sizeDelta": [520, 520]},
//     {"type": "ModelView", "tilt": 18}, {"type": "Model", "file": "models/loot/safe.glb"}]}
//
// The picture's camera looks at the models' front (+Z) from `tilt` degrees above, close enough
// that they fill `fill` of the rectangle whichever way they are turned about their upright
// axis; the sun falls on them from where it falls on the level in the main camera's view.
// The rectangle moves and scales with its element, and the graphic's colour tints the models.
// It is a picture only: it catches no pointer events.
#include "engine/ui/graphic.h"

namespace engine {

class ModelView : public Graphic {
 public:
  static void Reflect(TypeBuilder<ModelView>& t);
  ModelView() { raycastTarget = false; }

  float tilt = 18.0f;         // [Units: degrees] [Limit: -89..89] camera above the models
  float fieldOfView = 30.0f;  // [Units: degrees] [Limit: 1..120] of the picture's camera
  float fill = 0.9f;          // [Limit: > 0] share of the rectangle the models take up
};

}  // namespace engine
