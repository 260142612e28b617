#pragma once
// Outline: draws a coloured outline around the meshes of its object (and its children).
// Addable at run time: object.AddComponent<Outline>() gives the defaults below.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class Outline : public Component {
 public:
  static void Reflect(TypeBuilder<Outline>& t) {
    t.Field("color", &Outline::color).Field("width", &Outline::width);
  }

  glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  float width = 2.0f;  // [Units: px] [Limit: 0..10]
};

}  // namespace engine
