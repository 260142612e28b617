#pragma once
// An SDL2 window with an OpenGL 3.3 core context current on the calling thread: the game's
// window, or a hidden one that only carries the context for offscreen drawing.
#include <memory>
#include <string>

#include <glm/glm.hpp>

struct SDL_Window;

namespace burglar {

struct WindowSurfaceOptions {
  int width = 540;   // [Units: px] window size (points on high-density screens)
  int height = 960;  // [Units: px]
  bool visible = true;
  bool resizable = true;
  bool fullscreen = false;  // desktop-sized, borderless
  bool vsync = true;
  // Hidden surfaces may use SDL's offscreen video driver when no display can be opened.
  bool allowOffscreenDriver = false;
  std::string title = "burglar";
};

class WindowSurface {
 public:
  // Null, with the reason in `error`, when SDL video or an OpenGL 3.3 core context cannot be had.
  static std::unique_ptr<WindowSurface> Open(const WindowSurfaceOptions& options,
                                             std::string& error);
  ~WindowSurface();
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  SDL_Window* window() const { return window_; }
  glm::ivec2 windowSize() const;    // in SDL's window coordinates (mouse events)
  glm::ivec2 drawableSize() const;  // in pixels of the default framebuffer
  bool vsync() const { return vsync_; }
  const std::string& videoDriver() const { return driver_; }  // "x11", "wayland", "offscreen"
  void Swap();

 private:
  WindowSurface() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool vsync_ = false;
  std::string driver_;
};

// True when a real display is there: $DISPLAY or $WAYLAND_DISPLAY is set and SDL's video starts
// with a driver that shows windows. Leaves SDL video shut down again.
bool DisplayAvailable();

}  // namespace burglar
