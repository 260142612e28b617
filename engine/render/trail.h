#pragma once
// Trail: a ribbon left behind a moving object; `time` is how long a point of it stays.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class Trail : public Component {
 public:
  static void Reflect(TypeBuilder<Trail>& t) {
    t.Field("time", &Trail::time)
        .Field("startWidth", &Trail::startWidth)
        .Field("endWidth", &Trail::endWidth)
        .Field("color", &Trail::color)
        .Field("emitting", &Trail::emitting);
  }

  float time = 5.0f;        // [Units: s] [Limit: >= 0]
  float startWidth = 0.1f;  // [Units: units]
  float endWidth = 0.0f;    // [Units: units]
  glm::vec4 color{1.0f};
  bool emitting = true;
};

}  // namespace engine
