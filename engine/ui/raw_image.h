#pragma once
// RawImage: a texture drawn over the element's rectangle.
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  static void Reflect(TypeBuilder<RawImage>& t) {
    t.Inherit<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
  }

  Texture texture;
  glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height in texture fractions
};

}  // namespace engine
