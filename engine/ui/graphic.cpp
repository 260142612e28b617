/*
 * Binds graphic and image fields to their scene names and keeps an image's fill fraction in range;
 * the rectangle and canvas are looked up on each call rather than stored, so a reparented graphic
 * finds its new canvas.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
  t.Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget)
      .Field("outlineColor", &Graphic::outlineColor)
      .Field("outlineWidth", &Graphic::outlineWidth);
}

UIRect* Graphic::rect() const {
  return object().GetComponent<UIRect>();
}
Canvas* Graphic::canvas() const {
  return object().GetComponentInParent<Canvas>();
}

void Image::Reflect(TypeBuilder<Image>& t) {
  t.Inherit<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::type)  // "type" names the component in scene files
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("fillAmount", &Image::fillAmount_);
}

float Image::fillAmount() const {
  // The loader writes the field directly; keep reads within range as well.
  return std::isnan(fillAmount_) ? 0.0f : std::clamp(fillAmount_, 0.0f, 1.0f);
}

// The separate test is needed because std::clamp passes a not-a-number through. 1.7 is stored as
// 1, -0.2 as 0.
void Image::SetFillAmount(float amount) {
  fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace engine
