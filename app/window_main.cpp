#include "app/window_main.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <ostream>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "app/engine_setup.h"
#include "app/inspector/window_inspector.h"
#include "app/record/play_session.h"
#include "app/render_offscreen.h"
#include "app/simulate.h"
#include "app/traced_audio_output.h"
#include "app/window_fullscreen.h"
#include "app/window_input.h"
#include "app/window_log.h"
#include "app/window_surface.h"
#include "engine/audio/sdl_mixer_output.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/storage/settings_path.h"
#include "game/core/game_name.h"

namespace burglar {

namespace {

constexpr float kLongestFrame = 0.1f;   // [Units: s] longer pauses (a dragged window) count as this
constexpr double kOverlayEvery = 0.25;  // [Units: s] between overlay refreshes

// Frame times averaged over a quarter of a second for the overlay.
class FrameMeter {
 public:
  // New overlay text once per period, else "".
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

// Members in the order they must be made; they go in reverse: the engine before the services,
// the mixer and the renderer it uses, the renderer before the window's OpenGL context.
struct WindowGame::Impl {
  std::unique_ptr<PlaySession> session;  // its trace outlives the engine
  std::unique_ptr<WindowSurface> surface;
  std::unique_ptr<engine::SdlMixerOutput> mixer;
  std::unique_ptr<TracedAudioOutput> tracedMixer;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::unique_ptr<WindowLog> log;
  std::unique_ptr<DesktopServices> services;
  std::unique_ptr<engine::TypeRegistry> types;
  WindowInspector inspector;  // F1, F5: outlives the engine, goes before the GL context
  GameEngine game;
  std::unique_ptr<WindowInput> input;
  FullScreen fullscreen;
  bool overlay = false;
  glm::ivec2 drawable{0};  // the sizes the last Resize laid out for
  glm::ivec2 window{0};
  std::string frameTimes;

  ~Impl() {
    if (game.media.render) game.media.render->SetBackend(nullptr);
    std::string error;
    if (session && game.engine) session->Finish(*game.engine, error);
    input.reset();
    game.engine.reset();
  }
};

WindowGame::WindowGame() : impl_(std::make_unique<Impl>()) {}
WindowGame::~WindowGame() = default;

std::unique_ptr<WindowGame> WindowGame::Open(const WindowOptions& options, std::ostream& err,
                                             std::string& error, bool* noWindow) {
  if (noWindow) *noWindow = false;
  std::unique_ptr<PlaySession> session = PlaySession::Prepare(options, error);
  if (!session) return nullptr;
  return Open(options, std::move(session), err, error, noWindow);
}

std::unique_ptr<WindowGame> WindowGame::Open(const WindowOptions& options,
                                             std::unique_ptr<PlaySession> session,
                                             std::ostream& err, std::string& error,
                                             bool* noWindow) {
  if (noWindow) *noWindow = false;
  std::unique_ptr<WindowGame> g(new WindowGame());
  Impl& m = *g->impl_;
  m.session = std::move(session);
  WindowSurfaceOptions surface;
  surface.width = options.width;
  surface.height = options.height;
  surface.allowOffscreenDriver = options.allowOffscreenDriver;
  m.surface = WindowSurface::Open(surface, error);
  if (!m.surface) {
    error = "cannot open the window: " + error;
    if (noWindow) *noWindow = true;
    return nullptr;
  }
  // Opened as a window first, so that leaving full screen has a size to go back to.
  m.fullscreen.Set(m.surface->window(), options.fullscreen);
  std::string why;
  m.mixer = engine::SdlMixerOutput::Open(why);
  if (!m.mixer) err << "burglar: " << why << "; playing without sound\n";
  m.renderer = engine::GlRenderer::Create(options.contentDir, error);
  if (!m.renderer) {
    error = "cannot draw: " + error;
    return nullptr;
  }
  m.log = std::make_unique<WindowLog>(
      options.logFolder.value_or(engine::DefaultStateDirectory(game::core::kGameName)),
      options.printLog, err);
  m.services = std::make_unique<DesktopServices>(m.session->savePath(), m.session->seed(),
                                                 m.session->trace(), &m.log->log());
  m.types = CreateTypeRegistry();
  engine::Services services = m.services->services();
  if (m.mixer) m.tracedMixer = std::make_unique<TracedAudioOutput>(*m.mixer, m.session->trace());
  m.game = CreateEngine(*m.types, services, options.contentDir, m.tracedMixer.get());
  m.session->Begin(*m.game.engine, m.services->save());
  m.input = std::make_unique<WindowInput>(*m.game.engine, *m.game.media.input);
  m.input->RouteTo(&m.session->playerInput());
  m.inspector.Attach(*m.game.engine, *m.input, m.surface->window(), &m.session->recentTrace(), err);
  g->Resize();
  m.game.media.render->SetBackend(m.renderer.get());
  engine::LoadResult loaded = m.game.engine->LoadSceneNow(m.session->scene());
  if (!loaded) {
    error = loaded.error.ToString();
    return nullptr;
  }
  return g;
}

void WindowGame::Resize() {
  Impl& m = *impl_;
  const glm::ivec2 drawable = m.surface->drawableSize();
  m.drawable = drawable;
  m.window = m.surface->windowSize();
  m.renderer->SetTarget(0, drawable.x, drawable.y);
  // A recorded, traced or replayed session keeps the reference screen whatever the window's
  // shape, fitted into it with bars: its input and its UI must not depend on the window.
  m.game.engine->SetScreenSize(m.session->referenceScreen()
                                   ? glm::vec2(1080.0f, 1920.0f)
                                   : EngineScreenFor(drawable.x, drawable.y));
  m.input->SetWindowSize(m.window);
}

bool WindowGame::PollEvents() {
  Impl& m = *impl_;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e.window.event == SDL_WINDOWEVENT_RESIZED))
      Resize();
    if (!m.inspector.Handle(e) && !m.session->pacer().Handle(e)) m.input->Handle(e);
  }
  if (m.input->TakeOverlayToggle()) {
    m.overlay = !m.overlay;
    m.frameTimes = m.overlay ? "..." : "";
  }
  if (m.input->TakeFullscreenToggle()) {
    m.fullscreen.Set(m.surface->window(), !m.fullscreen.on());
  }
  // Going to full screen and back does not always send a size event (or sends it before the
  // new size holds), so the sizes are compared every frame.
  if (m.surface->drawableSize() != m.drawable || m.surface->windowSize() != m.window) Resize();
  return open;
}

void WindowGame::Step(float dt) {
  Impl& m = *impl_;
  m.input->BeforeFrame(dt);
  m.session->BeforeFrame(*m.game.engine);
  // The overlay: frame times while F3 has them on, else what a replay or the bot is at.
  m.renderer->SetOverlayText(m.overlay ? m.frameTimes : m.session->Status(*m.game.engine));
  m.game.engine->Step(dt);
  m.inspector.Draw(m.surface->drawableSize());
}

int WindowGame::Advance(double realSeconds) {
  Impl& m = *impl_;
  int ran = 0;
  for (const int steps = m.session->pacer().StepsFor(realSeconds);
       ran < steps && m.session->ReadyToStep(*m.game.engine); ++ran)
    Step(kFrameStep);
  if (ran == 0) {
    // Nothing stepped (paused, or a fast display): the same state drawn again, overlay updated.
    m.renderer->SetOverlayText(m.overlay ? m.frameTimes : m.session->Status(*m.game.engine));
    m.renderer->Draw(*m.game.engine);
    m.inspector.Draw(m.surface->drawableSize());
  }
  return ran;
}

PlaySession& WindowGame::session() {
  return *impl_->session;
}

StepPacer& WindowGame::pacer() {
  return impl_->session->pacer();
}

bool WindowGame::Finish(std::string& error) {
  return impl_->session->Finish(*impl_->game.engine, error);
}

void WindowGame::Present() {
  impl_->surface->Swap();
}

Picture WindowGame::ReadBackBuffer() const {
  const glm::ivec2 size = impl_->surface->drawableSize();
  Picture p{size.x, size.y, {}};
  const std::size_t row = static_cast<std::size_t>(size.x) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  p.rgba.resize(bottomUp.size());
  for (int y = 0; y < size.y; ++y)
    std::memcpy(p.rgba.data() + row * static_cast<std::size_t>(y),
                bottomUp.data() + row * static_cast<std::size_t>(size.y - 1 - y), row);
  return p;
}

std::filesystem::path WindowGame::logFile() const {
  return impl_->log ? impl_->log->file() : std::filesystem::path();
}

engine::Engine& WindowGame::engine() {
  return *impl_->game.engine;
}

WindowInput& WindowGame::input() {
  return *impl_->input;
}

WindowInspector& WindowGame::inspector() {
  return impl_->inspector;
}

void WindowGame::ShowFrameTimes(const std::string& text) {
  if (impl_->overlay) impl_->frameTimes = text;
}

bool WindowGame::vsync() const {
  return impl_->surface->vsync();
}

bool WindowGame::fullscreen() const {
  return impl_->fullscreen.on();
}

glm::ivec2 WindowGame::drawableSize() const {
  return impl_->surface->drawableSize();
}

std::string WindowGame::Describe() const {
  return engine::GlRenderer::ContextDescription() + ", " + impl_->surface->videoDriver() +
         " video, " + (impl_->surface->vsync() ? "vsync" : "no vsync");
}

int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err, bool* noWindow) {
  if (noWindow) *noWindow = false;
  std::string error;
  std::unique_ptr<PlaySession> session = PlaySession::Prepare(options, error);
  if (!session) {
    err << "burglar: " << error << "\n";
    return 2;
  }
  std::unique_ptr<WindowGame> game =
      WindowGame::Open(options, std::move(session), err, error, noWindow);
  if (!game) {
    err << "burglar: " << error << "\n";
    return 1;
  }
  out << "burglar: " << game->Describe() << "; F3 shows frame times";
  if (const std::filesystem::path log = game->logFile(); !log.empty())
    out << "; the game's log is in " << log.string();
  out << "\n" << std::flush;

  // The game steps kFrameStep at a time, as headless runs do; the time between shown frames
  // decides only how many steps each takes.
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t last = SDL_GetPerformanceCounter();
  double frameSeconds = 1.0 / 60.0;
  FrameMeter meter;
  while (game->PollEvents()) {
    const uint64_t stepStart = SDL_GetPerformanceCounter();
    game->Advance(std::min(frameSeconds, double{kLongestFrame}));
    const double stepSeconds =
        static_cast<double>(SDL_GetPerformanceCounter() - stepStart) / frequency;
    game->Present();

    uint64_t now = SDL_GetPerformanceCounter();
    frameSeconds = static_cast<double>(now - last) / frequency;
    if (!game->vsync() && frameSeconds < 1.0 / 60.0) {
      // No vsync: hold the frame rate near 60 rather than spin.
      SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - frameSeconds) * 1000.0));
      now = SDL_GetPerformanceCounter();
      frameSeconds = static_cast<double>(now - last) / frequency;
    }
    last = now;
    if (std::string text = meter.Add(frameSeconds, stepSeconds); !text.empty())
      game->ShowFrameTimes(text);
  }
  if (!game->Finish(error)) {
    err << "burglar: " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace burglar
