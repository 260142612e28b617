#pragma once
// Where a screen of one aspect sits inside a target of another: the largest rectangle of the
// screen's aspect that fits the target, centred, so the picture is never stretched and the rest
// of the target is filled around it (bars at the sides of a wide window, above and below a very
// tall one). Units are the target's (pixels of a window or framebuffer).
#include <glm/glm.hpp>

namespace engine {

struct ScreenFit {
  glm::vec2 origin{0.0f};  // the rectangle's corner nearest the target's origin
  glm::vec2 size{0.0f};

  // A target point to the screen's coordinates (same corner as origin, same axes); points
  // outside the rectangle land outside the screen.
  glm::vec2 ToScreen(glm::vec2 targetPoint, glm::vec2 screen) const;
  bool Contains(glm::vec2 targetPoint) const;
};

// The fitted rectangle of `screen`'s aspect inside `target`; the whole target when either size
// is empty.
ScreenFit FitScreen(glm::vec2 target, glm::vec2 screen);

// The same in whole pixels: origin and size rounded so that the bars on either side differ by at
// most one pixel and the rectangle is never empty.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
};
PixelRect FitScreenPixels(int targetWidth, int targetHeight, glm::vec2 screen);

}  // namespace engine
