// The steal bar on screen: half way through a steal, half of the bar is filled.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/core/global.h"
#include "game/theft/object_logic.h"
#include "tests/support/game_run.h"

namespace {

using burglar::Picture;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The loot whose steal is under way (its bar is up), or null.
game::theft::ObjectLogic* Stealing(engine::Engine& engine) {
  for (game::theft::ObjectLogic* loot : engine.FindAll<game::theft::ObjectLogic>())
    if (loot->bar && loot->bar->activeInHierarchy()) return loot;
  return nullptr;
}

// The bar's fill colour, lit or in shade: strong red and green, little blue.
bool Yellow(glm::u8vec4 p) {
  return p.r > 150 && p.g > 110 && p.b < 90 && p.r > p.b + 100;
}

// Share of the bar's length, sampled along its middle from the fill's edge (the left end) to
// the empty part's edge (the right end), that shows the fill colour.
float FilledShare(const Picture& shot, const engine::Engine& engine, const engine::Camera& camera,
                  const engine::SceneObject& bar) {
  const engine::Transform* fill = bar.transform().Find("Figure/StealBarModel/Fill");
  const engine::Transform* empty = bar.transform().Find("Figure/StealBarModel/Empty");
  if (!fill || !empty) return -1.0f;
  const glm::vec2 size = engine.screenSize();
  auto toPicture = [&](glm::vec3 world) {
    const glm::vec3 s = camera.WorldToScreenPoint(world);
    return glm::vec2(s.x * kWidth / size.x, (size.y - s.y) * kHeight / size.y);
  };
  const glm::vec2 a = toPicture(fill->position());
  const glm::vec2 b = toPicture(empty->position());
  constexpr int kSamples = 60;
  int yellow = 0;
  for (int i = 0; i < kSamples; ++i) {
    const glm::vec2 p = a + (b - a) * ((static_cast<float>(i) + 0.5f) / kSamples);
    yellow += Yellow(shot.At(static_cast<int>(p.x), static_cast<int>(p.y)));
  }
  return static_cast<float>(yellow) / kSamples;
}

TEST(StealBarScreenshot, HalfFilledHalfWayThroughASteal) {
  std::string error;
  std::unique_ptr<burglar::OffscreenView> view =
      burglar::OffscreenView::Open(kWidth, kHeight, BURGLAR_CONTENT_DIR, error);
  if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";

  test::GameRun run;
  engine::Engine& engine = run.engine();
  view->Attach(engine);  // the screen's size, before the level lays out its interface
  view->Detach(engine);
  run.Start(4);  // the bot's first steal there is a large item: 2 s
  ASSERT_TRUE(run.PlayUntil([&] { return Stealing(engine) != nullptr; }, 20.0, run.Bot()));
  game::theft::ObjectLogic* loot = Stealing(engine);
  const float stealTime = loot->object().CompareTag("UO") ? 2.0f : 1.0f;

  view->Attach(engine);
  run.Play(stealTime / 2.0f, {}, run.Bot());
  ASSERT_EQ(Stealing(engine), loot) << "the steal was broken off";
  const Picture shot = view->Capture();
  view->Detach(engine);

  engine::Camera* camera = engine::Camera::Main(engine);
  ASSERT_NE(camera, nullptr);
  const float share = FilledShare(shot, engine, *camera, *loot->bar);
  EXPECT_NEAR(share, 0.5f, 0.12f) << "steal of " << loot->object().name();
}

}  // namespace
