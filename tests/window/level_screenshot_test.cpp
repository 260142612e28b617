// Screenshots of every level after a second of play, checked for what a person would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "tests/support/game_run.h"

namespace {

using burglar::Picture;

constexpr int kWidth = 270;
constexpr int kHeight = 480;

glm::vec3 Rgb(glm::u8vec4 p) {
  return glm::vec3(p) / 255.0f;
}

// Engine screen pixels (origin bottom-left) to picture pixels (origin top-left).
glm::vec2 ToPicture(const engine::Engine& engine, glm::vec2 screen) {
  const glm::vec2 size = engine.screenSize();
  return {screen.x * kWidth / size.x, (size.y - screen.y) * kHeight / size.y};
}

// True when `p` has the hue of `base` under some light: a multiple of it, as lit surfaces are.
bool LitShadeOf(glm::vec3 p, glm::vec3 base) {
  const float k = glm::dot(p, base) / std::max(glm::dot(base, base), 1e-6f);
  return k > 0.35f && k < 1.6f && glm::length(p - base * k) < 0.05f;
}

class LevelScreenshot : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    view_ = burglar::OffscreenView::Open(kWidth, kHeight, BURGLAR_CONTENT_DIR, error_);
  }
  static void TearDownTestSuite() { view_.reset(); }
  void SetUp() override {
    if (!view_) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error_ << ")";
  }

  static std::unique_ptr<burglar::OffscreenView> view_;
  static std::string error_;
};

std::unique_ptr<burglar::OffscreenView> LevelScreenshot::view_;
std::string LevelScreenshot::error_;

TEST_P(LevelScreenshot, ShowsTheBurglarTheLootCountAndBlendsAFadedWall) {
  test::GameRun run;
  engine::Engine& engine = run.engine();
  view_->Attach(engine);  // the screen's size, before the level lays out its interface
  view_->Detach(engine);
  run.Start(GetParam());
  run.Play(50.0 / 60.0);
  view_->Attach(engine);  // the last frames of the second are drawn
  run.Play(10.0 / 60.0);
  const Picture shot = view_->Capture();

  // Not one colour: many shades, none covering most of the picture.
  std::map<int, int> shades;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      glm::u8vec4 p = shot.At(x, y);
      ++shades[(p.r >> 4) << 8 | (p.g >> 4) << 4 | (p.b >> 4)];
    }
  int largest = 0;
  for (const auto& [shade, count] : shades) largest = std::max(largest, count);
  EXPECT_GT(shades.size(), 40u);
  EXPECT_LT(largest, kWidth * kHeight * 6 / 10);

  // The burglar, in one of his colours, near the centre where the camera keeps him.
  game::core::GameLogic* level = game::core::Global::GameLogic.get();
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->Player);
  std::vector<glm::vec3> colours;
  for (engine::MeshRenderer* r : level->Player->GetComponentsInChildren<engine::MeshRenderer>())
    colours.push_back(glm::vec3(r->material().color));
  int burglarPixels = 0;
  for (int y = kHeight * 3 / 10; y < kHeight * 7 / 10; ++y)
    for (int x = kWidth * 3 / 10; x < kWidth * 7 / 10; ++x)
      for (glm::vec3 c : colours)
        if (LitShadeOf(Rgb(shot.At(x, y)), c)) {
          ++burglarPixels;
          break;
        }
  EXPECT_GT(burglarPixels, 60) << "the burglar is not seen near the centre";

  // The loot count label holds text: pixels of its colour and pixels that are not.
  engine::Text* count = level->HidenObjectText.get();
  ASSERT_NE(count, nullptr);
  engine::UIRect* rect = count->object().GetComponent<engine::UIRect>();
  ASSERT_NE(rect, nullptr);
  const engine::UIRectArea area = rect->rect();
  const glm::vec2 a = ToPicture(engine, rect->LocalToScreen(area.min));
  const glm::vec2 b = ToPicture(engine, rect->LocalToScreen(area.max));
  int ink = 0, paper = 0;
  for (int y = static_cast<int>(std::min(a.y, b.y)); y < static_cast<int>(std::max(a.y, b.y)); ++y)
    for (int x = static_cast<int>(std::min(a.x, b.x)); x < static_cast<int>(std::max(a.x, b.x));
         ++x) {
      const float d = glm::length(Rgb(shot.At(x, y)) - glm::vec3(count->color));
      ink += d < 0.12f;
      paper += d > 0.4f;
    }
  EXPECT_GT(ink, 8) << "no text pixels in the loot count '" << count->text << "'";
  EXPECT_GT(paper, 8);

  // A faded wall is blended: where the wall shows, the faded picture is 0.4 of the opaque wall
  // over 0.6 of what is behind it.
  engine::Camera* camera = engine::Camera::Main(engine);
  ASSERT_NE(camera, nullptr);
  bool checked = false;
  for (engine::MeshRenderer* r : engine.FindAll<engine::MeshRenderer>()) {
    if (!r->object().CompareTag("wall")) continue;
    const glm::vec3 centre = camera->WorldToScreenPoint(r->transform().position());
    const glm::vec2 at = ToPicture(engine, glm::vec2(centre));
    if (centre.z <= 0.0f || at.x < 4 || at.y < 4 || at.x >= kWidth - 4 || at.y >= kHeight - 4)
      continue;
    const engine::Material kept = r->material();
    r->material().color = glm::vec4(1.0f);
    const Picture opaque = view_->Render(engine);
    r->SetEnabled(false);
    const Picture behind = view_->Render(engine);
    r->SetEnabled(true);
    game::core::Global::ToFadeMode(r->material());
    r->material().color = glm::vec4(1.0f, 1.0f, 1.0f, 0.4f);
    const Picture faded = view_->Render(engine);
    r->SetMaterial(kept);

    // The pixel around the wall's centre where the wall changes the picture most.
    int bestX = 0, bestY = 0;
    float best = 0.0f;
    for (int y = static_cast<int>(at.y) - 30; y <= static_cast<int>(at.y) + 30; ++y)
      for (int x = static_cast<int>(at.x) - 30; x <= static_cast<int>(at.x) + 30; ++x) {
        const float d = glm::length(Rgb(opaque.At(x, y)) - Rgb(behind.At(x, y)));
        if (d > best) best = d, bestX = x, bestY = y;
      }
    if (best < 0.3f) continue;  // hidden behind something else
    const glm::vec3 expected =
        0.4f * Rgb(opaque.At(bestX, bestY)) + 0.6f * Rgb(behind.At(bestX, bestY));
    const glm::vec3 got = Rgb(faded.At(bestX, bestY));
    EXPECT_LT(glm::length(got - expected), 0.05f)
        << r->object().path() << " at " << bestX << "," << bestY;
    checked = true;
    break;
  }
  EXPECT_TRUE(checked) << "no wall on screen to fade";
  view_->Detach(engine);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelScreenshot, ::testing::Range(1, 7),
                         [](const auto& param_info) {
                           return "Level" + std::to_string(param_info.param);
                         });

}  // namespace
