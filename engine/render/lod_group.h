#pragma once
// LodGroup: level-of-detail switching between child objects by their size on screen.
// `levels[i]` is shown while the object covers at least `thresholds[i]` of the screen height.
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class LodGroup : public Component {
 public:
  static void Reflect(TypeBuilder<LodGroup>& t) {
    t.Field("levels", &LodGroup::levels)
        .Field("thresholds", &LodGroup::thresholds)
        .Field("size", &LodGroup::size);
  }

  std::vector<Ref<SceneObject>> levels;
  std::vector<float> thresholds;  // [Limit: 0..1] decreasing
  float size = 1.0f;              // [Units: units] object size used for the screen share
};

}  // namespace engine
