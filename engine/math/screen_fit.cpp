/*
 * Places the largest centred rectangle of the screen's proportions inside a target, and maps
 * target points back to screen coordinates. The negated comparisons also reject NaN.
 */
#include "engine/math/screen_fit.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec2 ScreenFit::ToScreen(glm::vec2 targetPoint, glm::vec2 screen) const {
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return targetPoint;
  return (targetPoint - origin) / size * screen;
}

bool ScreenFit::Contains(glm::vec2 p) const {
  return p.x >= origin.x && p.y >= origin.y && p.x <= origin.x + size.x && p.y <= origin.y + size.y;
}

ScreenFit FitScreen(glm::vec2 target, glm::vec2 screen) {
  if (!(target.x > 0.0f) || !(target.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f))
    return {glm::vec2(0.0f), glm::max(target, glm::vec2(0.0f))};
  // The tighter axis decides: a 1000 x 1000 screen in 1920 x 1080 gets scale 1.08, size 1080 x
  // 1080 and origin (420, 0).
  const float scale = std::min(target.x / screen.x, target.y / screen.y);
  const glm::vec2 size = screen * scale;
  return {(target - size) * 0.5f, size};
}

PixelRect FitScreenPixels(int targetWidth, int targetHeight, glm::vec2 screen) {
  const int w = std::max(targetWidth, 1);
  const int h = std::max(targetHeight, 1);
  const ScreenFit fit = FitScreen({static_cast<float>(w), static_cast<float>(h)}, screen);
  PixelRect r;
  // Very thin fits still get one pixel, and rounding cannot exceed the target.
  r.width = std::clamp(static_cast<int>(std::lround(fit.size.x)), 1, w);
  r.height = std::clamp(static_cast<int>(std::lround(fit.size.y)), 1, h);
  // An odd leftover pixel falls on the far side.
  r.x = (w - r.width) / 2;
  r.y = (h - r.height) / 2;
  return r;
}

}  // namespace engine
