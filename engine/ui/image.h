#pragma once
// Image: a sprite (or a plain colour) over the element's rectangle, optionally drawn only in
// part by its fill fraction.
#include <cstdint>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType : uint8_t { Simple, Sliced, Filled };  // written 0, 1, 2
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  static void Reflect(TypeBuilder<Image>& t);

  Texture sprite;
  ImageType type = ImageType::Simple;  // field "imageType"
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: left / bottom / top for the fill methods
  bool preserveAspect = false;

  // The drawn fraction (Filled images), always within 0..1: a larger value is kept as 1, a
  // smaller (or not-a-number) one as 0.
  float fillAmount() const;
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
