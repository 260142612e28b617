// The HUD at every window shape the game supports: phones from 360 px wide, a tall 9:20
// screen, a landscape and a near-square window. Each screen is drawn offscreen, then every
// element shown must lie inside the frame, no two buttons may overlap, buttons stay big enough
// to hit, texts big enough to read and in AA contrast against what is behind them, and the
// frame-time strip keeps clear of the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "engine/math/screen_fit.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "tests/support/game_run.h"
#include "tests/support/hud_checks.h"

namespace {

using test::hud::Problems;

struct WindowShape {
  int width;
  int height;
};
constexpr WindowShape kShapes[] = {{360, 640}, {540, 960}, {1080, 2400}, {1000, 800}, {1920, 1080}};

enum class Screen { Level, Auction };

class HudLayout : public ::testing::TestWithParam<std::tuple<WindowShape, Screen>> {};

TEST_P(HudLayout, EveryElementOnScreenApartLegibleAndInContrast) {
  const auto [shape, screen] = GetParam();
  std::string error;
  auto view = burglar::OffscreenView::Open(shape.width, shape.height, BURGLAR_CONTENT_DIR, error);
  if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";

  test::GameRun run;
  // Large items stolen before, so the auction has lots to show.
  for (const char* item : {"Piano", "Statue", "Television"}) run.save().SetInt(item, 1);
  engine::Engine& engine = run.engine();
  view->Attach(engine);  // the screen's size before the level lays out
  view->Detach(engine);  // only the last frames are drawn
  run.Start(5);          // level 5 shows its one-time hint at the start
  run.Play(1.0);
  if (screen == Screen::Auction) {
    game::core::GameLogic* logic = game::core::Global::GameLogic.get();
    ASSERT_NE(logic, nullptr);
    logic->LoadAuction();
    run.Play(1.0);
  }
  view->Attach(engine);
  run.Play(2.0 / 60.0);
  const burglar::Picture shot = view->Capture();
  ASSERT_EQ(shot.width, shape.width);
  view->Detach(engine);

  // Nothing is drawn beside the game's column: the bars are one plain colour to the last pixel
  // (UI, world and the auction's 3D lots all keep inside the picture).
  const engine::PixelRect column =
      engine::FitScreenPixels(shape.width, shape.height, engine.screenSize());
  int strays = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const bool inside = x >= column.x && x < column.x + column.width && y >= column.y &&
                          y < column.y + column.height;
      if (!inside && shot.At(x, y) != shot.At(0, 0)) ++strays;
    }
  EXPECT_EQ(strays, 0) << "pixels drawn on the bars beside the column";

  const test::hud::Layout layout = test::hud::Collect(engine, {shape.width, shape.height});
  ASSERT_FALSE(layout.elements.empty());
  Problems problems;
  test::hud::CheckInsideFrame(layout, problems);
  test::hud::CheckButtonsApartAndLargeEnough(layout, problems);
  test::hud::CheckTextLegibleAndInContrast(layout, problems);
  test::hud::CheckOverlayClear(layout, engine::GlRenderer::OverlayArea(engine.screenSize()),
                               problems);
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<WindowShape, Screen>>& info) {
  const WindowShape s = std::get<0>(info.param);
  const bool level = std::get<1>(info.param) == Screen::Level;
  return std::string(level ? "Level" : "Auction") + "_" + std::to_string(s.width) + "x" +
         std::to_string(s.height);
}

INSTANTIATE_TEST_SUITE_P(EveryShape, HudLayout,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values(Screen::Level, Screen::Auction)),
                         CaseName);

}  // namespace
