// Where the inspector's panel goes: beside the game's column when the window has a bar that
// holds it, else on the left under half the width; always inside the window.
#include "app/inspector/panel_place.h"

#include <gtest/gtest.h>

#include "engine/math/screen_fit.h"

namespace {

// The bar beside the column decides docking. At 1000x800 a 9:16 column 800 tall is 450 wide and
// leaves 550 for both sides, enough to dock; at 800x800 only 350 are left, so the panel lies over
// the game instead.
TEST(InspectorPanelPlace, KeepsTheGameInViewAtEveryWindowShape) {
  const glm::vec2 reference{1080.0f, 1920.0f};
  struct Case {
    glm::vec2 window;
    glm::vec2 screen;
    bool docked;
  } cases[] = {
      {{1280, 720}, reference, true},     {{1920, 1080}, reference, true},
      {{3840, 2160}, reference, true},    {{1000, 800}, reference, true},
      {{800, 800}, reference, false},     {{540, 960}, reference, false},
      {{360, 640}, reference, false},     {{1080, 2400}, {1080, 2400}, false},
      {{600, 2000}, {1080, 2520}, false}, {{200, 300}, reference, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
    const burglar::PanelPlace p = burglar::PlacePanel(c.window, c.screen);
    EXPECT_EQ(p.docked, c.docked);
    EXPECT_GE(p.origin.x, 0.0f);
    EXPECT_GE(p.origin.y, 0.0f);
    EXPECT_LE(p.origin.x + p.size.x, c.window.x);
    EXPECT_LE(p.origin.y + p.size.y, c.window.y);
    // Compared with 90% and not the exact height, so a small margin above and below is allowed.
    EXPECT_GT(p.size.y, c.window.y * 0.9f) << "the panel's full height";
    const float column = engine::FitScreen(c.window, c.screen).origin.x;
    if (p.docked) {
      EXPECT_LE(p.origin.x + p.size.x, column) << "over the game's column";
      EXPECT_GE(p.size.x, burglar::kPanelNarrowest);
    } else if (c.window.x >= 2.0f * burglar::kPanelNarrowest) {
      // This limit holds only from twice the narrowest width up. In a smaller window, such as
      // 200x300, half the width could not hold even the narrowest panel, so there only the
      // window's edges and the widest size bind it.
      EXPECT_LE(p.origin.x + p.size.x, c.window.x * 0.5f) << "more than half the window";
    }
    EXPECT_LE(p.size.x, burglar::kPanelWidest);
  }
}

}  // namespace
