// Fitting the game's screen into a window or picture of another aspect: centred, never
// stretched, and window points mapping back onto the screen's pixels.
#include "engine/math/screen_fit.h"

#include <gtest/gtest.h>

namespace {

// `target` is the window or picture to fill, `screen` the game's own size; `origin` and `size` are
// the expected rectangle in target units.
struct FitCase {
  const char* what;
  glm::vec2 target;
  glm::vec2 screen;
  glm::vec2 origin;
  glm::vec2 size;
};

TEST(ScreenFit, CentresTheLargestRectangleOfTheScreensAspect) {
  // The smaller of the two axis ratios is the scale. For 1920 x 1080 that is 1080 / 1920 = 0.5625,
  // so the width is 1080 * 0.5625 = 607.5 and each side bar is (1920 - 607.5) / 2 = 656.25.
  const FitCase cases[] = {
      {"same aspect fills the target", {540, 960}, {1080, 1920}, {0, 0}, {540, 960}},
      {"landscape: a centred portrait column",
       {1920, 1080},
       {1080, 1920},
       {656.25f, 0},
       {607.5f, 1080}},
      {"square", {1000, 1000}, {1080, 1920}, {218.75f, 0}, {562.5f, 1000}},
      {"taller than the screen: bars above and below",
       {400, 1200},
       {1080, 2520},
       {0, 133.333f},
       {400, 933.333f}},
      {"an empty target is left as it is", {0, 700}, {1080, 1920}, {0, 0}, {0, 700}},
      {"an empty screen fills the target", {300, 200}, {0, 0}, {0, 0}, {300, 200}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::ScreenFit fit = engine::FitScreen(c.target, c.screen);
    EXPECT_NEAR(fit.origin.x, c.origin.x, 0.01f);
    EXPECT_NEAR(fit.origin.y, c.origin.y, 0.01f);
    EXPECT_NEAR(fit.size.x, c.size.x, 0.01f);
    EXPECT_NEAR(fit.size.y, c.size.y, 0.01f);
    // The two empty cases are left out, since an aspect or a mapping would divide by zero there.
    if (c.screen.x > 0.0f && c.size.x > 0.0f) {
      // Never stretched: the rectangle keeps the screen's aspect.
      EXPECT_NEAR(fit.size.x / fit.size.y, c.screen.x / c.screen.y, 1e-4f);
      // Its corners are the screen's corners.
      const glm::vec2 far = fit.ToScreen(fit.origin + fit.size, c.screen);
      EXPECT_NEAR(far.x, c.screen.x, 0.05f);
      EXPECT_NEAR(far.y, c.screen.y, 0.05f);
      EXPECT_EQ(fit.ToScreen(fit.origin, c.screen), glm::vec2(0.0f));
    }
  }
}

TEST(ScreenFit, PointsOnTheBarsAreOutsideTheScreen) {
  // The screen covers x from 656.25 to 1263.75 of this window; 100 and 1900 fall on the bars to
  // either side.
  const engine::ScreenFit fit = engine::FitScreen({1920, 1080}, {1080, 1920});
  EXPECT_FALSE(fit.Contains({100, 540}));
  EXPECT_FALSE(fit.Contains({1900, 540}));
  EXPECT_TRUE(fit.Contains({960, 540}));
  // Mapping does not clamp: (100 - 656.25) / 0.5625 is about -989, so a caller can still tell that
  // the point was outside.
  EXPECT_LT(fit.ToScreen({100, 540}, {1080, 1920}).x, 0.0f);
  EXPECT_GT(fit.ToScreen({1900, 540}, {1080, 1920}).x, 1080.0f);
}

TEST(ScreenFit, WholePixelsSplitTheBarsEvenlyAndNeverEmpty) {
  struct Case {
    int w, h;
    glm::vec2 screen;
    engine::PixelRect expected;
  };
  // Sizes are rounded to whole pixels and an odd leftover goes to the far side. 607.5 becomes 608
  // with bars of 656; 1001 - 450 = 551 splits into 275 and 276; for a width of 3 the height 5.33
  // becomes 5, with 497 above it. A target of zero size still gives a 1 x 1 rectangle.
  const Case cases[] = {
      {1920, 1080, {1080, 1920}, {656, 0, 608, 1080}},
      {1001, 800, {1080, 1920}, {275, 0, 450, 800}},
      {540, 960, {1080, 1920}, {0, 0, 540, 960}},
      {3, 1000, {1080, 1920}, {0, 497, 3, 5}},
      {0, 0, {1080, 1920}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const engine::PixelRect r = engine::FitScreenPixels(c.w, c.h, c.screen);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

}  // namespace
