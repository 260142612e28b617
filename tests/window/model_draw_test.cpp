// A glTF model drawn by the window's renderer: its base colours, its texture, and the pose its
// animation controller shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "tests/support/media_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The fixture figure (tests/data/models/make_fixtures.py) seen from behind, with a controller
// playing "hop": Body sits on the ground until half way through the clip's second, then one up.
constexpr const char* kScene = R"({"objects": [
  {"name": "Eye", "transform": {"position": [-1, 1.5, -5]},
   "components": [{"type": "Camera", "isMain": true, "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Sun", "transform": {"rotation": [50, 20, 0]}, "components": [{"type": "Light"}]},
  {"name": "Figure", "components": [
    {"type": "Model", "file": "models/figure.glb"},
    {"type": "AnimationController", "controller": {"states": [{"name": "hop", "clip": "hop"}]}}]}
]})";

struct Seen {
  int red = 0;
  double redRow = 0.0;  // mean picture row of the red pixels (0 at the top)
  int green = 0;
};

Seen Look(const burglar::Picture& shot) {
  Seen s;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const glm::vec3 p = glm::vec3(shot.At(x, y)) / 255.0f;
      if (p.r > 0.2f && p.g < p.r * 0.3f && p.b < p.r * 0.3f) {
        ++s.red;
        s.redRow += y;
      }
      if (p.g > 0.1f && p.g > p.r * 2.0f && p.g > p.b * 2.0f) ++s.green;
    }
  if (s.red > 0) s.redRow /= s.red;
  return s;
}

TEST(ModelDrawing, ShowsBaseColoursTexturesAndThePoseOfItsController) {
  test::MediaWorld w;
  fs::create_directories(w.content / "models");
  fs::copy_file(fs::path(BURGLAR_TEST_DATA_DIR) / "models/figure.glb",
                w.content / "models/figure.glb");
  std::string error;
  auto view = burglar::OffscreenView::Open(kWidth, kHeight, BURGLAR_CONTENT_DIR, error);
  if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";
  view->Attach(*w.engine);
  ASSERT_TRUE(w.engine->LoadSceneFromText(kScene, "level1.json").ok);

  w.Frames(15);  // a quarter into "hop": Body down on the ground
  const Seen low = Look(view->Capture());
  w.Frames(30);  // three quarters: Body up
  const Seen high = Look(view->Capture());

  EXPECT_GT(low.red, 400) << "the red body (its material's base colour)";
  EXPECT_GT(high.red, 400);
  EXPECT_GT(high.green, 10) << "the arm's texture has a green quarter";
  // One unit up is about 80 pixels at this distance.
  EXPECT_GT(low.redRow - high.redRow, 40.0) << low.redRow << " -> " << high.redRow;
  view->Detach(*w.engine);
}

}  // namespace
