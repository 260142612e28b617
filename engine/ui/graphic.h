#pragma once
// Graphic: the base of drawn user-interface elements (Image, RawImage, Text). A graphic with
// `raycastTarget` catches pointer events over its rectangle; one without lets them through.
// An outline (`outlineColor` with some alpha, `outlineWidth` > 0 canvas units) is drawn around
// the graphic's shape, or around each glyph of a text, so it reads on light and dark ground.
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
  glm::vec4 outlineColor{0.0f};
  float outlineWidth = 0.0f;  // [Units: canvas units]

  bool hasOutline() const { return outlineColor.a > 0.0f && outlineWidth > 0.0f; }

  UIRect* rect() const;    // the UIRect on the same object
  Canvas* canvas() const;  // the nearest canvas at or above it
};

}  // namespace engine
