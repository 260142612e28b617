/*
 * Draws an engine's scene into an offscreen framebuffer and reads it back as RGBA bytes. Open
 * builds a hidden window surface, a target and a renderer in that order; Attach gives the engine
 * the renderer and a matching screen size, after which Render draws and captures. The view keeps
 * ownership of the renderer, so Detach belongs before the view is destroyed.
 */
#include "app/render_offscreen.h"

#include <algorithm>
#include <cmath>

#include "app/window_surface.h"
#include "engine/core/engine.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/offscreen_target.h"
#include "engine/render/render_system.h"

namespace burglar {

// Width is fixed and height follows the picture's shape within the two limits: 540 x 960 gives
// 1920, 1000 x 2000 gives 2160, and 800 x 600 works out at 810 but is raised to 1920.
glm::vec2 EngineScreenFor(int width, int height) {
  constexpr float kWidth = 1080.0f;
  constexpr float kShortest = 1920.0f;  // 9:16
  constexpr float kTallest = 2520.0f;   // 9:21
  if (width <= 0 || height <= 0) return {kWidth, kShortest};
  const float tall = std::round(kWidth * static_cast<float>(height) / static_cast<float>(width));
  return {kWidth, std::clamp(tall, kShortest, kTallest)};
}

glm::u8vec4 Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  // Pixels lie row by row, four bytes each: in a picture 10 wide, (2, 1) starts at byte (10 + 2) *
  // 4 = 48. The size_t casts keep the product from overflowing int.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

OffscreenView::OffscreenView() = default;
OffscreenView::~OffscreenView() {
  // GL objects go while the context still exists.
  renderer_.reset();
  target_.reset();
  surface_.reset();
}

std::unique_ptr<OffscreenView> OffscreenView::Open(int width, int height,
                                                   const std::filesystem::path& contentDir,
                                                   std::string& error) {
  std::unique_ptr<OffscreenView> v(new OffscreenView());
  WindowSurfaceOptions options;
  // This window only carries the GL context; the requested picture size goes to the target below.
  options.width = 16;
  options.height = 16;
  options.visible = false;
  options.resizable = false;
  options.vsync = false;
  options.allowOffscreenDriver = true;
  v->surface_ = WindowSurface::Open(options, error);
  if (!v->surface_) return nullptr;
  v->target_ = engine::GlOffscreenTarget::Create(width, height, error);
  // On an early return the destructor cleans up whatever was made, as resetting an empty pointer
  // does nothing.
  if (!v->target_) return nullptr;
  v->renderer_ = engine::GlRenderer::Create(contentDir, error);
  if (!v->renderer_) return nullptr;
  v->renderer_->SetTarget(v->target_->framebuffer(), width, height);
  v->description_ = engine::GlRenderer::ContextDescription() + " (" + v->surface_->videoDriver() +
                    " video driver)";
  return v;
}

void OffscreenView::Attach(engine::Engine& engine) {
  engine.SetScreenSize(EngineScreenFor(target_->width(), target_->height()));
  if (auto* render = engine.Get<engine::RenderSystem>()) render->SetBackend(renderer_.get());
}

void OffscreenView::Detach(engine::Engine& engine) {
  // The backend is cleared only if it is still this view's renderer, so one set later by someone
  // else stays in place.
  if (auto* render = engine.Get<engine::RenderSystem>())
    if (render->backend() == renderer_.get()) render->SetBackend(nullptr);
}

Picture OffscreenView::Capture() const {
  return {target_->width(), target_->height(), target_->ReadPixels()};
}

Picture OffscreenView::Render(engine::Engine& engine) {
  renderer_->Draw(engine);
  return Capture();
}

unsigned OffscreenView::framebuffer() const {
  return target_->framebuffer();
}

glm::ivec2 OffscreenView::size() const {
  return {target_->width(), target_->height()};
}

}  // namespace burglar
