// The game's window on a virtual X server: resized to phone, tall, square-ish and landscape
// shapes and sent to full screen and back with F11, all through SDL's own events. After each
// change the picture fills the new size at once (a centred column with dark bars when the window
// is wide), the HUD lies inside the frame with no two buttons overlapping, and a click lands on
// the button drawn under it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/render_offscreen.h"
#include "app/window_main.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/math/screen_fit.h"
#include "engine/ui/ui_rect.h"
#include "game/core/settings_button.h"
#include "tests/support/game_run.h"
#include "tests/support/hud_checks.h"
#include "tests/support/sdl_events.h"
#include "tests/support/temp_dir.h"

namespace {

using test::Key;
using test::MouseButton;
using test::MouseMotion;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kServerWidth = 1920;  // the virtual screen: full screen is landscape
constexpr int kServerHeight = 1080;

// An Xvfb server of its own for the test, on a display number no one uses; DISPLAY points at it
// while it lives.
class VirtualDisplay {
 public:
  static std::unique_ptr<VirtualDisplay> Start(std::string& why) {
    const char* server = "/usr/bin/Xvfb";
    if (access(server, X_OK) != 0) {
      why = "no Xvfb (tools/install-deps installs it)";
      return nullptr;
    }
    for (int display = 70 + getpid() % 200; display < 400; display += 7) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
      const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
      if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
      const std::string name = ":" + std::to_string(display);
      const std::string screen =
          std::to_string(kServerWidth) + "x" + std::to_string(kServerHeight) + "x24";
      const pid_t pid = fork();
      if (pid < 0) break;
      if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(server, server, name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      std::unique_ptr<VirtualDisplay> d(new VirtualDisplay(pid, name));
      // The server is up once its socket exists (waiting on another process, not game time).
      for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
          d->pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (d->pid_ > 0 && std::filesystem::exists(socket)) return d;
    }
    why = "Xvfb did not start";
    return nullptr;
  }
  ~VirtualDisplay() {
    if (previous_)
      setenv("DISPLAY", previous_->c_str(), 1);
    else
      unsetenv("DISPLAY");
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay(pid_t pid, const std::string& name) : pid_(pid) {
    if (const char* d = std::getenv("DISPLAY")) previous_ = d;
    setenv("DISPLAY", name.c_str(), 1);
  }
  pid_t pid_;
  std::optional<std::string> previous_;
};

class WindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetGameStatics();
    std::string why;
    display_ = VirtualDisplay::Start(why);
    if (!display_) GTEST_SKIP() << why;
    burglar::WindowOptions options;
    options.width = 540;
    options.height = 960;
    options.save = dir_ / "settings.db";
    options.logFolder = dir_.path();
    options.contentDir = BURGLAR_CONTENT_DIR;
    options.scene = 5;  // with its hint
    std::string error;
    std::ostringstream err;
    bool noWindow = false;
    game_ = burglar::WindowGame::Open(options, err, error, &noWindow);
    if (!game_ && noWindow) GTEST_SKIP() << error;
    ASSERT_TRUE(game_) << error;
    for (int i = 0; i < 5; ++i) Frame();
  }
  void TearDown() override {
    game_.reset();
    display_.reset();
    test::ResetGameStatics();
  }

  // One frame as the game's loop runs it (the swap also lets the window system resize the
  // picture's buffers).
  void Frame() {
    game_->PollEvents();
    game_->Step(kFrame);
    game_->Present();
  }
  void Push(SDL_Event e) { SDL_PushEvent(&e); }
  // Frames until the window's picture has that size (the X server answers a resize in its own
  // time); false if it never does.
  bool FramesUntil(glm::ivec2 size) {
    for (int i = 0; i < 120; ++i) {
      Frame();
      if (game_->drawableSize() == size) {
        Frame();  // one more, drawn at that size
        return true;
      }
    }
    return false;
  }

  // The layout of the frame just drawn, checked; `what` names the window's state.
  void CheckLayout(const std::string& what) {
    SCOPED_TRACE(what);
    engine::Engine& engine = game_->engine();
    const glm::ivec2 size = game_->drawableSize();
    EXPECT_EQ(engine.screenSize(), burglar::EngineScreenFor(size.x, size.y));
    const test::hud::Layout layout = test::hud::Collect(engine, size);
    EXPECT_FALSE(layout.elements.empty());
    test::hud::Problems problems;
    test::hud::CheckInsideFrame(layout, problems);
    test::hud::CheckButtonsApartAndLargeEnough(layout, problems);
    for (const std::string& p : problems) ADD_FAILURE() << p;

    // The picture: drawn over the whole target and never stretched, so a wide window shows a
    // column the screen's shape between two plain bars of the same colour.
    game_->PollEvents();
    game_->Step(kFrame);
    const burglar::Picture shot = game_->ReadBackBuffer();
    game_->Present();
    ASSERT_EQ(glm::ivec2(shot.width, shot.height), size);
    const engine::PixelRect column = engine::FitScreenPixels(size.x, size.y, engine.screenSize());
    const float aspect = static_cast<float>(column.width) / static_cast<float>(column.height);
    EXPECT_NEAR(aspect, engine.screenSize().x / engine.screenSize().y, 0.01f);
    if (column.x >= 4) {
      const glm::u8vec4 left = shot.At(column.x / 2, size.y / 2);
      const glm::u8vec4 right = shot.At(size.x - column.x / 2, size.y / 2);
      EXPECT_EQ(left, right);
      EXPECT_LT(left.r + left.g + left.b, 60) << "the bars are dark";
    }
  }

  // Clicks the settings button where the window shows it; true if the click reached it.
  bool ClickSettings() {
    engine::Engine& engine = game_->engine();
    auto* settings = engine.FindFirst<game::core::SettingsButton>();
    if (!settings) return false;
    const bool before = settings->show;
    const glm::vec2 screen = engine.screenSize();
    const glm::vec2 centre = settings->object().GetComponent<engine::UIRect>()->ScreenCenter();
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    const engine::ScreenFit fit = engine::FitScreen(glm::vec2(w, h), screen);
    const glm::vec2 at = fit.origin + glm::vec2(centre.x, screen.y - centre.y) / screen * fit.size;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    Push(MouseButton(SDL_MOUSEBUTTONUP, x, y));
    for (int i = 0; i < 18; ++i) Frame();  // the panel's slide (0.25 s) ends
    return settings->show != before;
  }

  test::TempDir dir_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<burglar::WindowGame> game_;
};

TEST_F(WindowLayout, ResizingKeepsTheHudOnScreenAndClicksOnTheirButtons) {
  CheckLayout("opened at 540x960");
  const glm::ivec2 sizes[] = {{360, 640}, {1080, 2400}, {600, 1000}, {1000, 800}, {1600, 900}};
  for (glm::ivec2 size : sizes) {
    const std::string what = std::to_string(size.x) + "x" + std::to_string(size.y);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), size.x, size.y);
    ASSERT_TRUE(FramesUntil(size)) << what << " never arrived";
    CheckLayout(what);
    EXPECT_TRUE(ClickSettings()) << "a click on the settings button at " << what;
  }
}

TEST_F(WindowLayout, FullScreenAndBackWithF11) {
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 600, 1000);
  ASSERT_TRUE(FramesUntil({600, 1000}));
  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  Push(Key(SDL_KEYUP, SDL_SCANCODE_F11));
  ASSERT_TRUE(FramesUntil({kServerWidth, kServerHeight})) << "full screen never arrived";
  EXPECT_TRUE(game_->fullscreen());
  CheckLayout("full screen");
  EXPECT_TRUE(ClickSettings()) << "a click on the settings button in full screen";

  Push(Key(SDL_KEYDOWN, SDL_SCANCODE_F11));
  Push(Key(SDL_KEYUP, SDL_SCANCODE_F11));
  ASSERT_TRUE(FramesUntil({600, 1000})) << "the window never came back: " << game_->drawableSize().x
                                        << "x" << game_->drawableSize().y;
  EXPECT_FALSE(game_->fullscreen());
  CheckLayout("back from full screen");
}

TEST_F(WindowLayout, PressesOnTheBarsTouchNothing) {
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1600, 900);
  ASSERT_TRUE(FramesUntil({1600, 900}));
  auto* input = game_->engine().Get<engine::Input>();
  ASSERT_NE(input, nullptr);
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 40, 450));
  Push(MouseButton(SDL_MOUSEBUTTONUP, 40, 450));
  Frame();
  EXPECT_TRUE(input->frameEvents().empty());
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, 800, 450));
  Frame();
  ASSERT_EQ(input->frameEvents().size(), 1u);
  EXPECT_NEAR(input->frameEvents()[0].position.x, 540.0f, 2.0f) << "the column's middle";
  EXPECT_NEAR(input->frameEvents()[0].position.y, 960.0f, 2.0f);
}

}  // namespace
