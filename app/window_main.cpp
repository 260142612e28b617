#include "app/window_main.h"

#include <SDL.h>

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "app/engine_setup.h"
#include "app/render_offscreen.h"
#include "app/window_input.h"
#include "app/window_surface.h"
#include "engine/audio/sdl_mixer_output.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/storage/settings_path.h"

namespace burglar {

namespace {

constexpr float kLongestFrame = 0.1f;   // [Units: s] longer pauses (a dragged window) count as this
constexpr double kOverlayEvery = 0.25;  // [Units: s] between overlay refreshes

// Frame times averaged over a quarter of a second for the overlay.
class FrameMeter {
 public:
  // Returns new overlay text once per period, else "".
  std::string Add(double frameSeconds, double stepSeconds) {
    frames_ += 1;
    frameTotal_ += frameSeconds;
    stepTotal_ += stepSeconds;
    if (frameTotal_ < kOverlayEvery) return "";
    std::string text = fmt::format("{:.1f} ms  {:.0f} fps  (game + draw {:.1f} ms)",
                                   frameTotal_ * 1000.0 / frames_, frames_ / frameTotal_,
                                   stepTotal_ * 1000.0 / frames_);
    frames_ = 0;
    frameTotal_ = stepTotal_ = 0.0;
    return text;
  }

 private:
  int frames_ = 0;
  double frameTotal_ = 0.0;
  double stepTotal_ = 0.0;
};

}  // namespace

int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err, bool* noWindow) {
  if (noWindow) *noWindow = false;
  std::string error;
  WindowSurfaceOptions surfaceOptions;
  surfaceOptions.width = options.width;
  surfaceOptions.height = options.height;
  surfaceOptions.fullscreen = options.fullscreen;
  std::unique_ptr<WindowSurface> surface = WindowSurface::Open(surfaceOptions, error);
  if (!surface) {
    err << "burglar: cannot open the window: " << error << "\n";
    if (noWindow) *noWindow = true;
    return 1;
  }

  // Sound: silent play without a device.
  std::unique_ptr<engine::SdlMixerOutput> mixer = engine::SdlMixerOutput::Open(error);
  if (!mixer) err << "burglar: " << error << "; playing without sound\n";

  std::unique_ptr<engine::GlRenderer> renderer =
      engine::GlRenderer::Create(options.contentDir, error);
  if (!renderer) {
    err << "burglar: cannot draw: " << error << "\n";
    return 1;
  }

  int status = 0;
  {
    DesktopServices services(options.save.value_or(engine::DefaultSettingsPath()));
    auto types = CreateTypeRegistry();
    GameEngine game = CreateEngine(*types, services.services(), options.contentDir, mixer.get());
    engine::Engine& eng = *game.engine;

    glm::ivec2 drawable = surface->drawableSize();
    auto resize = [&] {
      drawable = surface->drawableSize();
      renderer->SetTarget(0, drawable.x, drawable.y);
      eng.SetScreenSize(EngineScreenFor(drawable.x, drawable.y));
    };
    resize();
    game.media.render->SetBackend(renderer.get());
    WindowInput input(eng, *game.media.input);
    input.SetWindowSize(surface->windowSize());

    engine::LoadResult loaded = eng.LoadSceneNow(0);
    if (!loaded) {
      err << "burglar: " << loaded.error.ToString() << "\n";
      return 1;
    }
    out << "burglar: " << engine::GlRenderer::ContextDescription() << ", "
        << (surface->vsync() ? "vsync" : "no vsync") << "; F3 shows frame times\n"
        << std::flush;

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    bool running = true;
    bool overlay = false;
    bool fullscreen = options.fullscreen;
    float dt = 1.0f / 60.0f;
    FrameMeter meter;
    while (running) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_RESIZED)) {
          resize();
          input.SetWindowSize(surface->windowSize());
        }
        input.Handle(e);
      }
      if (input.TakeOverlayToggle()) {
        overlay = !overlay;
        if (!overlay) renderer->SetOverlayText("");
      }
      if (input.TakeFullscreenToggle()) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(surface->window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }

      input.BeforeFrame(dt);
      const uint64_t stepStart = SDL_GetPerformanceCounter();
      eng.Step(dt);
      const double stepSeconds =
          static_cast<double>(SDL_GetPerformanceCounter() - stepStart) / frequency;
      surface->Swap();

      uint64_t now = SDL_GetPerformanceCounter();
      double frameSeconds = static_cast<double>(now - last) / frequency;
      if (!surface->vsync() && frameSeconds < 1.0 / 60.0) {
        // No vsync: hold the frame rate near 60 rather than spin.
        SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - frameSeconds) * 1000.0));
        now = SDL_GetPerformanceCounter();
        frameSeconds = static_cast<double>(now - last) / frequency;
      }
      last = now;
      dt = std::clamp(static_cast<float>(frameSeconds), 0.001f, kLongestFrame);
      if (overlay)
        if (std::string text = meter.Add(frameSeconds, stepSeconds); !text.empty())
          renderer->SetOverlayText(text);
    }
    game.media.render->SetBackend(nullptr);
  }
  renderer.reset();
  return status;
}

}  // namespace burglar
