/*
 * Switches a window to full screen and back, either by resizing it by hand or through SDL. The way
 * in is remembered, so that the way out undoes the same one.
 */
#include "app/window_fullscreen.h"

#include <SDL.h>

#include <string_view>

namespace burglar {

void FullScreen::Set(SDL_Window* window, bool on) {
  // A repeated request must stop here: it would save the full-screen place and size over the
  // window's own.
  if (!window || on == on_) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (on) {
    SDL_GetWindowPosition(window, &position_.x, &position_.y);
    SDL_GetWindowSize(window, &size_.x, &size_.y);
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window);
    // Without a known display and its bounds there is nothing to size the window to, so SDL's way
    // is used even on X11.
    borderless_ = driver && std::string_view(driver) == "x11" && display >= 0 &&
                  SDL_GetDisplayBounds(display, &bounds) == 0;
    if (borderless_) {
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
      SDL_RaiseWindow(window);
    } else {
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else if (borderless_) {
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, size_.x, size_.y);
    SDL_SetWindowPosition(window, position_.x, position_.y);
  } else {
    SDL_SetWindowFullscreen(window, 0);
  }
  on_ = on;
}

}  // namespace burglar
