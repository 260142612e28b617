#pragma once
// Drawing an engine's frames into an offscreen picture: a hidden window for the OpenGL context
// (SDL's offscreen driver when there is no display), the renderer and a framebuffer to read.
//
//   std::string error;
//   auto view = OffscreenView::Open(540, 960, contentDir, error);  // null: no OpenGL here
//   view->Attach(engine);        // before the scene loads: sets the engine's screen size
//   ... engine.Step(dt) ...      // every frame is drawn
//   Picture shot = view->Capture();
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Engine;
class GlOffscreenTarget;
class GlRenderer;
}  // namespace engine

namespace burglar {

class WindowSurface;

// The engine's screen for a target of that many pixels: 1080 wide, as tall as the aspect makes
// it from 9:16 (1080 × 1920, the reference that input scripts and the UI are made for) to 9:21
// (1080 × 2520). A wider target (square, landscape) keeps 1080 × 1920 and shows it as a centred
// portrait column; a taller one keeps 1080 × 2520 with bars above and below. The UI lays out in
// that screen, the safe area of the target, which the renderer fits (engine::FitScreen).
glm::vec2 EngineScreenFor(int width, int height);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // top row first
  // The pixel at (x, y) from the top-left corner.
  glm::u8vec4 At(int x, int y) const;
};

class OffscreenView {
 public:
  static std::unique_ptr<OffscreenView> Open(int width, int height,
                                             const std::filesystem::path& contentDir,
                                             std::string& error);
  ~OffscreenView();

  // Draws the engine's frames from now on; its screen gets the picture's aspect.
  void Attach(engine::Engine& engine);
  void Detach(engine::Engine& engine);
  // The last frame drawn.
  Picture Capture() const;
  // Draws the engine's current state now (outside its frame) and returns it.
  Picture Render(engine::Engine& engine);
  const std::string& description() const { return description_; }
  // The framebuffer the frames are drawn into, and its size (to draw more over a frame).
  unsigned framebuffer() const;
  glm::ivec2 size() const;

 private:
  OffscreenView();
  std::unique_ptr<WindowSurface> surface_;
  std::unique_ptr<engine::GlOffscreenTarget> target_;
  std::unique_ptr<engine::GlRenderer> renderer_;
  std::string description_;
};

}  // namespace burglar
