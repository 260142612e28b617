// A ModelView draws the models below it as a picture in its rectangle (not in the world), moves
// and vanishes with its element, and is lit by the level's sun as the main camera sees it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "tests/support/media_world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHeight = 480;  // a quarter of the engine's 1920; portrait pictures are 270 wide

// The fixture figure (red body) under a ModelView 400 px wide at (300, 1400) on a grey screen.
// The main camera looks at the figure's place in the world, so a figure drawn there as well
// would show in the middle of the picture.
std::string Scene(const char* sunRotation) {
  return std::string(R"({"objects": [
  {"name": "Eye", "transform": {"position": [300, 1401, -6]},
   "components": [{"type": "Camera", "isMain": true, "backgroundColor": [0, 0, 0, 1]}]},
  {"name": "Sun", "transform": {"rotation": )") +
         sunRotation + R"(}, "components": [{"type": "Light"}]},
  {"name": "Canvas", "components": [{"type": "UIRect"}, {"type": "Canvas"}], "children": [
    {"name": "Lot", "transform": {"position": [300, 1400, 0]},
     "components": [{"type": "UIRect", "sizeDelta": [400, 400]}], "children": [
      {"name": "Item", "components": [
        {"type": "UIRect", "sizeDelta": [400, 400]},
        {"type": "ModelView"},
        {"type": "Model", "file": "models/figure.glb"}]}]}]}
]})";
}

struct Seen {
  int red = 0;
  int outside = 0;        // red pixels outside the lot's rectangle
  glm::vec2 centre{0};    // of the red pixels, picture pixels from the top-left
  double brightness = 0;  // mean red level of the red pixels
};

// `column`: where the engine's screen starts in a picture wider than it (a landscape window).
Seen Look(const burglar::Picture& shot, glm::vec2 lotCentre, int column) {
  Seen s;
  // The rectangle in picture pixels: 100 wide, y turned down.
  const glm::vec2 c(static_cast<float>(column) + lotCentre.x / 4.0f, kHeight - lotCentre.y / 4.0f);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const glm::vec3 p = glm::vec3(shot.At(x, y)) / 255.0f;
      if (!(p.r > 0.1f && p.g < p.r * 0.4f && p.b < p.r * 0.4f)) continue;
      ++s.red;
      s.brightness += p.r;
      const glm::vec2 at(static_cast<float>(x), static_cast<float>(y));
      s.centre += at;
      if (std::abs(at.x - c.x) > 51.0f || std::abs(at.y - c.y) > 51.0f) ++s.outside;
    }
  if (s.red > 0) {
    s.centre /= static_cast<float>(s.red);
    s.brightness /= s.red;
  }
  return s;
}

class ModelViewDrawing : public ::testing::Test {
 protected:
  void Open(const char* sunRotation, int width = 270) {
    column = (width - 270) / 2;
    fs::create_directories(w.content / "models");
    fs::copy_file(fs::path(BURGLAR_TEST_DATA_DIR) / "models/figure.glb",
                  w.content / "models/figure.glb");
    std::string error;
    view = burglar::OffscreenView::Open(width, kHeight, BURGLAR_CONTENT_DIR, error);
    if (!view) GTEST_SKIP() << "no OpenGL 3.3 context here (" << error << ")";
    view->Attach(*w.engine);
    ASSERT_TRUE(w.engine->LoadSceneFromText(Scene(sunRotation), "level1.json").ok);
    lot = w.engine->FindObject("Canvas/Lot");
    ASSERT_NE(lot, nullptr);
    lot->transform().SetPosition({300, 1400, 0});
  }
  void TearDown() override {
    if (view) view->Detach(*w.engine);
  }
  Seen Frame(glm::vec2 lotCentre) {
    w.Frames(1);
    return Look(view->Capture(), lotCentre, column);
  }

  test::MediaWorld w;
  std::unique_ptr<burglar::OffscreenView> view;
  engine::SceneObject* lot = nullptr;
  int column = 0;
};

class ModelViewPlacing : public ModelViewDrawing, public testing::WithParamInterface<int> {};

// In a portrait picture, and in the middle column of a landscape one.
TEST_P(ModelViewPlacing, ShowsTheModelInItsRectangleOnlyAndMovesAndHidesWithIt) {
  Open("[50, 200, 0]", GetParam());
  if (!view) return;
  struct Step {
    const char* what;
    glm::vec3 position;
    float scale;
    bool shown;
  };
  const Step steps[] = {
      {"in place", {300, 1400, 0}, 1.0f, true},
      {"swiped to the right", {700, 1000, 0}, 1.0f, true},
      {"shrunk to half", {700, 1000, 0}, 0.5f, true},
      {"shrunk to nothing", {700, 1000, 0}, 0.0f, false},
      {"half off the top of the screen", {300, 1920, 0}, 1.0f, true},
  };
  int fullSize = 0;
  glm::vec2 firstCentre(0.0f);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    lot->transform().SetPosition(s.position);
    lot->transform().SetLocalScale(glm::vec3(s.scale, s.scale, 1.0f));
    const Seen seen = Frame(glm::vec2(s.position));
    EXPECT_EQ(seen.outside, 0) << "nothing drawn outside the rectangle, nor in the world";
    if (!s.shown) {
      EXPECT_EQ(seen.red, 0);
      continue;
    }
    EXPECT_GT(seen.red, 100) << "the red body";
    if (fullSize == 0) {
      fullSize = seen.red;
      firstCentre = seen.centre;
    } else if (s.position.x == 700.0f && s.scale == 1.0f) {
      // 400 px right and down on the engine's screen, 100 in the picture.
      EXPECT_NEAR(seen.centre.x - firstCentre.x, 100.0f, 2.0f);
      EXPECT_NEAR(seen.centre.y - firstCentre.y, 100.0f, 2.0f);
      EXPECT_NEAR(seen.red, fullSize, fullSize / 20);
    } else if (s.scale == 0.5f) {
      EXPECT_NEAR(seen.red, fullSize / 4, fullSize / 8) << "a quarter the area";
    } else {
      EXPECT_LT(seen.red, fullSize) << "cut by the screen's edge";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Window, ModelViewPlacing, testing::Values(270, 540),
                         [](const testing::TestParamInfo<int>& param_info) {
                           return param_info.param == 270 ? "Portrait" : "Landscape";
                         });

TEST_F(ModelViewDrawing, TheSunFallsOnTheModelAsTheMainCameraSeesIt) {
  // The main camera looks along +z; the picture's camera looks at the model's front. A sun
  // behind the main camera lights what both see; one in front of it leaves that in shade.
  Open("[30, 0, 0]");
  if (!view) return;
  const Seen behind = Frame({300, 1400});
  w.engine->FindObject("Sun")->transform().SetEulerAngles({30, 180, 0});
  const Seen ahead = Frame({300, 1400});
  ASSERT_GT(behind.red, 150);
  ASSERT_GT(ahead.red, 150);
  EXPECT_GT(behind.brightness, ahead.brightness + 0.1)
      << behind.brightness << " vs " << ahead.brightness;
}

}  // namespace
