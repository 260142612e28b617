#pragma once
// The OpenGL 3.3 drawing backend of the render subsystem: each frame it draws the scene from the
// main camera (lit meshes, blended ones back to front, outlines, ground shadows, light glows,
// particles, trails) and the user interface over it, into the window or an offscreen target.
//
//   std::string error;
//   auto renderer = engine::GlRenderer::Create(contentDir, error);  // context current
//   renderer->SetTarget(0, drawableWidth, drawableHeight);
//   engine.Get<engine::RenderSystem>()->SetBackend(renderer.get());
//
// The engine's screen size (pointer and UI coordinates) may differ from the target's pixels: the
// picture keeps the screen's aspect, scaled to the largest rectangle that fits the target and
// centred in it (engine::FitScreenPixels); the rest of the target is filled with a plain dark
// colour, so a wide window shows the portrait game as a centred column, never stretched.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/render/render_system.h"

namespace engine {

class GlRenderer final : public RenderBackend {
 public:
  // Needs an OpenGL 3.3 core context current on this thread for the renderer's whole life.
  // Null, with the reason in `error`, when the shaders cannot be built.
  static std::unique_ptr<GlRenderer> Create(const std::filesystem::path& contentDir,
                                            std::string& error);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Where frames go: framebuffer `framebuffer` (0 is the window's) of that many pixels.
  void SetTarget(unsigned framebuffer, int width, int height);
  void Draw(Engine& engine) override;
  // Drops the uploaded meshes, model images and UI pictures; each is read again when next drawn.
  void ForgetFiles() override;
  // A line of small text at the bottom-left corner ("" for none): the frame-time overlay.
  void SetOverlayText(std::string text);
  // The overlay's strip on an engine screen of that size (min and max corners, screen pixels),
  // clear of the HUD's top bar.
  static std::pair<glm::vec2, glm::vec2> OverlayArea(glm::vec2 screen);

  // "4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)"
  static std::string ContextDescription();

 private:
  GlRenderer();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
