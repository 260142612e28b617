// The inspector overlay drawn over an offscreen picture shows the selected object's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/inspector/inspector_overlay.h"
#include "app/inspector/inspector_picture.h"
#include "app/render_offscreen.h"
#include "tests/support/game_run.h"

namespace {

using burglar::Picture;

// Whether `picture` shows `text` in the overlay's font and the selected name's colour: some
// place where every solid pixel of the text has that colour and every pixel between the
// glyphs has not.
bool ShowsName(const Picture& picture, const std::string& text) {
  const burglar::TextMask mask = burglar::OverlayTextMask(text);
  const glm::ivec3 colour(glm::vec3(burglar::kSelectedNameColour[0],
                                    burglar::kSelectedNameColour[1],
                                    burglar::kSelectedNameColour[2]) *
                              255.0f +
                          0.5f);
  const auto near = [&](glm::u8vec4 p, int tolerance) {
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
  };
  for (int y = 0; y + mask.height <= picture.height; ++y)
    for (int x = 0; x + mask.width <= picture.width; ++x) {
      bool match = true;
      for (int my = 0; my < mask.height && match; ++my)
        for (int mx = 0; mx < mask.width && match; ++mx) {
          const uint8_t a = mask.alpha[static_cast<std::size_t>(my * mask.width + mx)];
          const glm::u8vec4 p = picture.At(x + mx, y + my);
          if (a == 255) match = near(p, 6);
          if (a == 0) match = !near(p, 40);
        }
      if (match) return true;
    }
  return false;
}

TEST(InspectorScreenshot, ShowsTheSelectedObjectsName) {
  std::string error;
  auto view = burglar::OffscreenView::Open(360, 640, BURGLAR_CONTENT_DIR, error);
  if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";
  test::ResetGameStatics();
  test::GameRun run;
  view->Attach(run.engine());
  run.Start(1);
  run.Play(0.25);
  struct Case {
    const char* select;
    const char* shown;
  } cases[] = {{"Resident1", "Resident1"}, {"Driveway/Car_01", "Car_01"}, {"", "Burglar"}};
  for (const Case& c : cases) {
    ASSERT_EQ(burglar::DrawInspectorPicture(*view, run.engine(), c.select, run.trace(), nullptr),
              "")
        << c.select;
    const Picture shot = view->Capture();
    EXPECT_TRUE(ShowsName(shot, c.shown)) << c.select;
    // The search finds only what is there.
    EXPECT_FALSE(ShowsName(shot, std::string(c.shown) + "X")) << c.select;
  }
  EXPECT_NE(burglar::DrawInspectorPicture(*view, run.engine(), "NoSuchThing", run.trace(), nullptr)
                .find("no object named 'NoSuchThing'"),
            std::string::npos);
  view->Detach(run.engine());
  test::ResetGameStatics();
}

// The panel leaves the game in view: in a landscape window it sits in the bar beside the game's
// column and covers none of it; in a portrait one it keeps to the left, under half the width.
TEST(InspectorScreenshot, ThePanelLeavesTheGameInView) {
  struct Case {
    int width, height;
    int clearFrom;  // every column from here on is the game's picture, untouched by the panel
  } cases[] = {{1280, 720, 437}, {540, 960, 270}, {360, 640, 262}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    std::string error;
    auto view = burglar::OffscreenView::Open(c.width, c.height, BURGLAR_CONTENT_DIR, error);
    if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";
    test::ResetGameStatics();
    test::GameRun run;
    view->Attach(run.engine());
    run.Start(1);
    run.Play(0.25);
    const Picture game = view->Render(run.engine());
    ASSERT_EQ(burglar::DrawInspectorPicture(*view, run.engine(), "", run.trace(), nullptr), "");
    const Picture shot = view->Capture();
    EXPECT_TRUE(ShowsName(shot, "Burglar"));
    int covered = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = c.clearFrom; x < c.width; ++x)
        if (shot.At(x, y) != game.At(x, y)) ++covered;
    EXPECT_EQ(covered, 0) << "pixels of the game under the panel";
    view->Detach(run.engine());
    test::ResetGameStatics();
  }
}

}  // namespace
