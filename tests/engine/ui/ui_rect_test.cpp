/*
 * Checks how a UI rectangle turns its anchors, pivot, size delta and anchored position into a size
 * and a place on the screen. One test feeds known layouts through a single rect, another repeats
 * the mapping on a canvas at half scale, and the last goes backwards, from a moved transform to
 * the anchored position. The expected numbers are in canvas units for sizes and anchored
 * positions, and in pixels for screen points.
 */
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_world.h"

namespace {

TEST(UIRect, AnchorsPivotAndSizeLayOutInsideTheParent) {
  test::UIWorld w;  // 1080 x 1920 canvas, centred on the screen
  engine::SceneObject& panel = w.Make("Panel", w.canvasObject);
  auto* rect = panel.AddComponent<engine::UIRect>();
  // The size is the span between the anchors plus sizeDelta, and the pivot lands on the anchor
  // plus the anchored offset. In the third case the width is 1080 - 40 = 1040, the top edge is at
  // 1920 - 10 = 1910, and the centre is half of 150 lower, at 1835.
  struct Case {
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    glm::vec2 size, screenCentre;
  } const cases[] = {
      // centred, fixed size
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {200, 100}, {540, 960}},
      // bottom-left corner, pivot bottom-left, 20 px in
      {{0, 0}, {0, 0}, {0, 0}, {200, 100}, {20, 20}, {200, 100}, {120, 70}},
      // stretched over the width, 40 px narrower, at the top
      {{0, 1}, {1, 1}, {0.5f, 1}, {-40, 150}, {0, -10}, {1040, 150}, {540, 1835}},
      // full screen
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1080, 1920}, {540, 960}},
  };
  for (const auto& c : cases) {
    rect->SetAnchorMin(c.anchorMin);
    rect->SetAnchorMax(c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetSizeDelta(c.sizeDelta);
    rect->SetAnchoredPosition(c.anchored);
    EXPECT_EQ(rect->size(), c.size);
    EXPECT_EQ(rect->anchoredPosition(), c.anchored);
    glm::vec2 centre = rect->ScreenCenter();
    EXPECT_NEAR(centre.x, c.screenCentre.x, 1e-3f);
    EXPECT_NEAR(centre.y, c.screenCentre.y, 1e-3f);
  }
  // The anchors are still stretched over the full screen from the last case, so SetSize has to
  // reach the final size: a sizeDelta of 300 would give 1380 x 2220 here.
  rect->SetSize({300, 300});
  EXPECT_EQ(rect->size(), glm::vec2(300, 300));
}

TEST(UIRect, ScreenPointsMapThroughAScaledCanvas) {
  test::UIWorld w({540, 960});  // half the reference resolution: canvas scale 0.5
  w.Frames(1);
  EXPECT_FLOAT_EQ(w.canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(w.canvas->size(), glm::vec2(1080, 1920));
  engine::SceneObject& box = w.Make("Box", w.canvasObject);
  auto* rect = box.AddComponent<engine::UIRect>();
  rect->SetSizeDelta({200, 200});
  rect->SetAnchoredPosition({100, 0});  // canvas units
  glm::vec2 centre = rect->ScreenCenter();
  EXPECT_NEAR(centre.x, 270 + 50, 1e-3f);
  EXPECT_NEAR(centre.y, 480, 1e-3f);
  // 200 canvas units are 100 pixels at this scale, so the box reaches 50 pixels from its centre at
  // x = 320: 49 is inside and 51 outside.
  EXPECT_TRUE(rect->ContainsScreenPoint({320 + 49, 480 + 49}));
  EXPECT_FALSE(rect->ContainsScreenPoint({320 + 51, 480}));
  glm::vec2 local;
  ASSERT_TRUE(w.canvas->ScreenToCanvasLocal({270, 480}, local));
  EXPECT_NEAR(local.x, 0.0f, 1e-3f);
  // Canvas local coordinates start at the screen centre, so the top right corner is (270, 480)
  // pixels away, which is (540, 960) after dividing by 0.5.
  ASSERT_TRUE(w.canvas->ScreenToCanvasLocal({540, 960}, local));
  EXPECT_NEAR(local.x, 540.0f, 1e-3f);
  EXPECT_NEAR(local.y, 960.0f, 1e-3f);
  glm::vec2 back = w.canvas->CanvasLocalToScreen(local);
  EXPECT_NEAR(back.x, 540.0f, 1e-3f);
}

TEST(UIRect, MovingTheTransformMovesTheElement) {
  test::UIWorld w;
  engine::SceneObject& knob = w.Make("Knob", w.canvasObject);
  auto* rect = knob.AddComponent<engine::UIRect>();
  // With both anchors in the bottom left corner the anchored position equals the screen pixel;
  // with the default centred anchors it would read (-240, -560).
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({0, 0});
  knob.transform().SetPosition({300, 400, 0});  // screen pixels on an overlay canvas
  EXPECT_EQ(rect->anchoredPosition(), glm::vec2(300, 400));
  EXPECT_EQ(rect->ScreenCenter(), glm::vec2(300, 400));
}

}  // namespace
