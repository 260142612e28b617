#pragma once
// Full screen and back for the game's window. On X11 the window becomes a borderless window
// covering its display and then gets its old frame, place and size back: the X server resizes
// it whether or not a window manager runs (SDL's desktop full screen asks the window manager,
// and with none, under Xvfb say, SDL reports the display's size while the window keeps its own,
// so the picture was drawn for a size the window did not have). Other video drivers use SDL's
// desktop full screen.
#include <glm/glm.hpp>

struct SDL_Window;

namespace burglar {

class FullScreen {
 public:
  // Switches `window` to full screen or back; nothing when it already is in that state.
  void Set(SDL_Window* window, bool on);
  bool on() const { return on_; }

 private:
  bool on_ = false;
  bool borderless_ = false;  // done by hand (X11), not by SDL
  glm::ivec2 position_{0};   // the window's place and size before going full screen
  glm::ivec2 size_{0};
};

}  // namespace burglar
