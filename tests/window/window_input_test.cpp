// The window's input: SDL events pushed into SDL's queue come out as the engine's pointer events,
// and the keys and the wheel act through the same fingers a player would use.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_input.h"
#include "app/window_main.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/core/global.h"
#include "game/core/settings_button.h"
#include "game/player/camera_controller.h"
#include "game/player/camera_fallow.h"
#include "tests/support/game_run.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_dir.h"

namespace {

using test::Key;
using test::MouseButton;
using test::MouseMotion;

using burglar::WindowInput;
using engine::PointerKind;

// 1080 / 270 and 1920 / 480 are both 4, so a whole window pixel maps to a whole engine coordinate
// and the tests can compare positions exactly.
constexpr int kWidth = 270;  // window size; the engine's screen is 1080 x 1920, four times it
constexpr int kHeight = 480;
constexpr float kFrame = 1.0f / 60.0f;

// Takes x and y as SDL gives touches: fractions of the window from 0 to 1 with y down, not pixels.
// (0.25, 0.75) comes out at 0.25 * 1080 = 270 and (1 - 0.75) * 1920 = 480.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Positive notches are wheel up. The whole and the precise field carry the same value, so the
// event reads the same through either.
SDL_Event Wheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.preciseY = static_cast<float>(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetGameStatics();
    burglar::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.save = dir_ / "settings.db";
    options.logFolder = dir_ / "state";
    options.contentDir = BURGLAR_CONTENT_DIR;
    options.scene = 1;
    options.allowOffscreenDriver = true;
    std::string error;
    std::ostringstream err;
    bool noWindow = false;
    game_ = burglar::WindowGame::Open(options, err, error, &noWindow);
    // No window at all skips the test; any other failure to open fails it. Both leave SetUp early,
    // so the test body never runs with a null game_, while TearDown still does.
    if (!game_ && noWindow) GTEST_SKIP() << error;
    ASSERT_TRUE(game_) << error;
    // Whatever the window system sent on opening is taken first.
    for (int i = 0; i < 3; ++i) Frame({});
  }
  void TearDown() override {
    // The game goes first, while the statics it was using are still as it left them; only then are
    // they reset for the next test.
    game_.reset();
    test::ResetGameStatics();
  }

  // Pushes the events into SDL's queue and runs one frame; the pointer events it dispatched.
  const std::vector<engine::RawPointerEvent>& Frame(const std::vector<SDL_Event>& events) {
    // Each event is copied because SDL_PushEvent takes a non-const pointer. SDL keeps its own
    // copy, so the loop variable may go.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    // Polling comes before the step, so that events pushed here are dispatched in this very frame.
    game_->PollEvents();
    game_->Step(kFrame);
    // A reference to the input's own list, which the next frame may change; a caller that keeps
    // the events longer copies them.
    return input().frameEvents();
  }
  engine::Engine& engine() { return game_->engine(); }
  engine::Input& input() { return *engine().Get<engine::Input>(); }
  engine::UISystem& ui() { return *engine().Get<engine::UISystem>(); }

  // Holds the save and the log folder; declared before game_, so it is destroyed after it.
  test::TempDir dir_;
  std::unique_ptr<burglar::WindowGame> game_;
};

// A pointer event as the engine should report it, with the position in engine screen units, y up.
struct Expected {
  int id;
  PointerKind kind;
  glm::vec2 at;
};

TEST_F(WindowInputTest, MouseAndTouchBecomePointersAtEngineScreenPositions) {
  ASSERT_EQ(engine().screenSize(), glm::vec2(1080.0f, 1920.0f));
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<Expected> expected;
  };
  // The cases run in order in one window, and held buttons and fingers carry over: the motion in
  // the second case counts only because the first left the button down, and finger 42 stays down
  // into the last case, which is why finger 7 gets pointer 1 there. Positions are four times the
  // pixel with y flipped: (135, 360) gives 135 * 4 = 540 and (480 - 360) * 4 = 480.
  const Case cases[] = {
      {"left press is finger 0, y turned up",
       {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 135, 360)},
       {{0, PointerKind::Down, {540, 480}}}},
      {"motion while held moves it", {MouseMotion(140, 350)}, {{0, PointerKind::Move, {560, 520}}}},
      {"left release",
       {MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 140, 350)},
       {{0, PointerKind::Up, {560, 520}}}},
      {"motion with no button held is nothing", {MouseMotion(10, 10)}, {}},
      {"right button is a second finger",
       {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 27, 48),
        MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 27, 48)},
       {{1, PointerKind::Down, {108, 1728}}, {1, PointerKind::Up, {108, 1728}}}},
      {"mouse events made from touches are left to the touch events",
       {MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, SDL_TOUCH_MOUSEID)},
       {}},
      {"a finger takes the lowest free pointer",
       {Finger(SDL_FINGERDOWN, 42, 0.25f, 0.75f), Finger(SDL_FINGERMOTION, 42, 0.5f, 0.5f)},
       {{0, PointerKind::Down, {270, 480}}, {0, PointerKind::Move, {540, 960}}}},
      {"a second finger the next one",
       {Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), Finger(SDL_FINGERUP, 42, 0.5f, 0.5f),
        Finger(SDL_FINGERUP, 7, 0.5f, 0.25f)},
       {{1, PointerKind::Down, {540, 1440}},
        {0, PointerKind::Up, {540, 960}},
        {1, PointerKind::Up, {540, 1440}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<engine::RawPointerEvent> got = Frame(c.events);
    // Fatal, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].pointerId, c.expected[i].id);
      EXPECT_EQ(got[i].kind, c.expected[i].kind);
      EXPECT_EQ(got[i].position, c.expected[i].at);
    }
  }
}

TEST_F(WindowInputTest, ArrowKeysWalkTheBurglarThroughTheJoystick) {
  engine::SceneObject* burglar = game::core::Global::Player.get();
  ASSERT_NE(burglar, nullptr);
  // Walking is measured on the player's first child, not on the player object itself.
  engine::Transform& model = burglar->transform().children().front()->object().transform();
  const glm::vec3 start = model.position();
  Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT)});
  // No key-up has been sent, so the key counts as held through these empty frames, about two
  // thirds of a second.
  for (int i = 0; i < 40; ++i) Frame({});
  const engine::UISystem::PointerState* finger = ui().FindPointer(WindowInput::kKeys);
  ASSERT_NE(finger, nullptr);
  EXPECT_TRUE(finger->dragging);
  EXPECT_GT(glm::length(model.position() - start), 0.5f) << "the burglar did not walk";
  Frame({Key(SDL_KEYUP, SDL_SCANCODE_RIGHT)});
  Frame({});
  EXPECT_EQ(ui().FindPointer(WindowInput::kKeys), nullptr);
}

TEST_F(WindowInputTest, TheGameLogGoesToItsFileNotTheTerminal) {
  testing::internal::CaptureStdout();
  // Pixel (135, 120) is engine position (540, 1440), the numbers looked for in the log below.
  Frame({MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, kWidth / 2, kHeight / 4)});
  Frame({MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, kWidth / 2, kHeight / 4)});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "");
  ASSERT_EQ(game_->logFile(), dir_ / "state" / "burglar.log");
  // Read while the game is still open, so the lines must reach the file without waiting for it to
  // close.
  const std::string logged = test::ReadFile(game_->logFile());
  EXPECT_NE(logged.find("pointerDrown=(540.0, 1440.0)\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("pointerUp="), std::string::npos) << logged;
}

TEST_F(WindowInputTest, EscapeOpensTheSettingsPanel) {
  auto* settings = engine().FindFirst<game::core::SettingsButton>();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->show);
  Frame({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
  Frame({});
  EXPECT_TRUE(settings->show);
}

TEST_F(WindowInputTest, WheelPinchesOnTheCameraAreaAndLetsGo) {
  auto* orbit = engine().FindFirst<game::player::CameraController>();
  ASSERT_NE(orbit, nullptr);
  // The target is compared, not the smoothed distance, which follows it with a delay.
  const float before = orbit->targetDistance;
  for (int i = 0; i < 3; ++i) Frame({Wheel(1)});
  EXPECT_NE(ui().FindPointer(WindowInput::kPinchA), nullptr);
  EXPECT_NE(ui().FindPointer(WindowInput::kPinchB), nullptr);
  EXPECT_LT(orbit->targetDistance, before) << "wheel up zooms in";
  // Half a second without a notch, after which both pinch fingers must have been lifted.
  for (int i = 0; i < 30; ++i) Frame({});
  EXPECT_EQ(ui().FindPointer(WindowInput::kPinchA), nullptr);
  EXPECT_EQ(ui().FindPointer(WindowInput::kPinchB), nullptr);
}

TEST_F(WindowInputTest, WheelZoomsTheCameraWithinTwoAndSevenAlsoAfterALevelLoad) {
  // Half a second after the wheel: the camera's distance from the burglar along the ground is
  // the orbit camera's smoothed distance, which is on its way to where the wheel sent it.
  auto* orbit = engine().FindFirst<game::player::CameraController>();
  // Looks the orbit camera up again on each call and stores it in the outer variable, because a
  // level load replaces the scene's objects; the checks on orbit after a call thus read the
  // current one. Gives -1, which no real length can be, when something is missing.
  auto distance = [&] {
    for (int i = 0; i < 30; ++i) Frame({});
    orbit = engine().FindFirst<game::player::CameraController>();
    auto* follow = engine().FindFirst<game::player::CameraFallow>();
    engine::Camera* camera = engine::Camera::Main(engine());
    if (!orbit || !follow || !follow->target.get() || !camera) return -1.0f;
    const glm::vec3 d = camera->transform().position() - follow->target->transform().position();
    // Height is left out: only x and z count.
    const float ground = glm::length(glm::vec2(d.x, d.z));
    // The burglar settles a little after the camera has been placed in a frame.
    EXPECT_NEAR(ground, std::clamp(orbit->distance, 2.0f, 7.0f), 0.05f);
    EXPECT_GE(ground, 2.0f - 0.05f);
    EXPECT_LE(ground, 7.0f + 0.05f);
    return ground;
  };
  const float widest = distance();
  EXPECT_NEAR(widest, 7.0f, 0.05f) << "levels open at the widest view";
  for (int i = 0; i < 4; ++i) Frame({Wheel(1)});
  const float closer = distance();
  EXPECT_LT(closer, widest - 0.5f) << "wheel up zooms in";
  // More notches than the range needs, so the target has to stop at the limit.
  for (int i = 0; i < 15; ++i) Frame({Wheel(1)});
  EXPECT_LT(distance(), closer);
  EXPECT_FLOAT_EQ(orbit->targetDistance, 2.0f) << "no closer than 2";
  // From 2 back to 7 in fifteen notches takes at least a third of a unit per notch on average.
  for (int i = 0; i < 15; ++i) Frame({Wheel(-1)});
  EXPECT_GT(distance(), closer);
  EXPECT_FLOAT_EQ(orbit->targetDistance, 7.0f) << "no farther than 7";

  // From here orbit may point into the old level until distance() has looked it up again.
  ASSERT_TRUE(engine().LoadSceneNow(2));
  EXPECT_NEAR(distance(), 7.0f, 0.05f);
  for (int i = 0; i < 4; ++i) Frame({Wheel(1)});
  EXPECT_LT(distance(), 7.0f - 0.5f) << "the next level zooms too";
}

}  // namespace
