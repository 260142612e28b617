/*
 * Opens an SDL window with an OpenGL 3.3 core context, reports its sizes and swaps its buffers.
 * Opening runs in a fixed order: the video subsystem starts, the context attributes are set, then
 * come the window, the context and the swap interval. A separate probe starts and stops video just
 * to learn whether a real display answers. Both paths share the Wayland check, which may narrow
 * SDL's driver choice first.
 */
#include "app/window_surface.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string_view>

#include <epoxy/gl.h>

namespace burglar {

namespace {

// A relative path counts as no folder, and the error_code overload turns a failed lookup into
// false rather than an exception.
bool IsFolder(const char* path) {
  std::error_code ec;
  return path && *path == '/' && std::filesystem::is_directory(path, ec);
}

// Without a runtime folder no Wayland display can be reached (unless WAYLAND_DISPLAY names its
// socket by full path), and merely probing for one makes the Wayland client library print
// "error: XDG_RUNTIME_DIR is invalid" although nothing is wrong. Such a probe is left out then;
// an SDL_VIDEODRIVER the user set still wins over this hint.
void SkipUnreachableWayland(bool allowOffscreen) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (IsFolder(std::getenv("XDG_RUNTIME_DIR")) || (wayland && *wayland == '/')) return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, allowOffscreen ? "x11,offscreen" : "x11");
}

// On failure `error` holds SDL's reason, with the offscreen driver's reason appended if that was
// tried too.
bool StartVideo(bool allowOffscreen, std::string& error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  SkipUnreachableWayland(allowOffscreen);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  // Copied before the second attempt, which can overwrite SDL's error text.
  error = SDL_GetError();
  if (!allowOffscreen) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  error += std::string("; offscreen driver: ") + SDL_GetError();
  return false;
}

// Must run before SDL_CreateWindow, since the window's pixel format is chosen from these
// attributes. The reset drops whatever an earlier try left behind.
void SetContextAttributes(int samples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

}  // namespace

std::unique_ptr<WindowSurface> WindowSurface::Open(const WindowSurfaceOptions& o,
                                                   std::string& error) {
  if (!StartVideo(o.allowOffscreenDriver, error)) {
    error = "no video: " + error;
    return nullptr;
  }
  // From here an early return destroys `s`, whose destructor frees what was made so far and stops
  // video.
  std::unique_ptr<WindowSurface> s(new WindowSurface());
  const char* driver = SDL_GetCurrentVideoDriver();
  s->driver_ = driver ? driver : "";

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // A visible window asks for multisampling and does without when the driver has none.
  const int tries[] = {4, 0};  // a hidden surface goes straight to no multisampling
  // A visible window tries 4 samples, then 0; a hidden one skips the first entry and tries only 0.
  for (int samples : std::span<const int>(tries).subspan(o.visible ? 0 : 1)) {
    SetContextAttributes(samples);
    s->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  o.width, o.height, flags);
    if (!s->window_) continue;
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (s->context_) break;
    // The next try needs a new window, because the sample count is fixed when the window is
    // created.
    SDL_DestroyWindow(s->window_);
    s->window_ = nullptr;
  }
  if (!s->window_ || !s->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(s->window_, s->context_);
  // epoxy needs a current context to answer, and gives 10 * major + minor: 3.3 is 33, 4.6 is 46.
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  // Tries adaptive vsync (-1) first, then plain vsync (1).
  if (o.vsync) s->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  return s;
}

// The context goes before its window; either may be null after a failed Open.
WindowSurface::~WindowSurface() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 WindowSurface::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

// In pixels, so on a high-DPI display it can exceed windowSize: 540x960 at scale 2 gives
// 1080x1920.
glm::ivec2 WindowSurface::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

void WindowSurface::Swap() {
  SDL_GL_SwapWindow(window_);
}

bool DisplayAvailable() {
  bool named = false;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) named = true;
  if (!named) return false;
  SkipUnreachableWayland(false);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view d = driver ? driver : "";
  // These drivers can start without showing a window to anyone, so a successful start alone proves
  // no display.
  const bool shows = d != "offscreen" && d != "dummy" && d != "evdev" && !d.empty();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

}  // namespace burglar
