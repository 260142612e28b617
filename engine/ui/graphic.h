#pragma once
// Graphic: the base of drawn user-interface elements (Image, RawImage, Text). A graphic with
// `raycastTarget` catches pointer events over its rectangle; one without lets them through.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class Canvas;
class UIRect;

class Graphic : public Component {
 public:
  static void Reflect(TypeBuilder<Graphic>& t);

  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  UIRect* rect() const;    // the UIRect on the same object
  Canvas* canvas() const;  // the nearest canvas at or above it
};

}  // namespace engine
