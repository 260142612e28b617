#pragma once
// Where the inspector's panel goes in a window, so that the game stays in view: in the bar left
// of the game's column when the window is wide enough to have one that holds it (landscape,
// square), else along the window's left edge, a little under half its width.
#include <glm/glm.hpp>

namespace burglar {

struct PanelPlace {
  glm::vec2 origin{0.0f};  // top-left corner, window pixels from the window's top-left
  glm::vec2 size{0.0f};
  bool docked = false;  // in the bar beside the game, covering none of it
};

inline constexpr float kPanelMargin = 6.0f;       // [Units: px] from the window's edges
inline constexpr float kPanelNarrowest = 240.0f;  // [Units: px] the fields still read at this
inline constexpr float kPanelWidest = 480.0f;     // [Units: px]
inline constexpr float kPanelShare = 0.45f;       // of the window's width, when not docked

// The panel's place in a window of `window` pixels showing the engine's `screen` fitted in it.
PanelPlace PlacePanel(glm::vec2 window, glm::vec2 screen);

}  // namespace burglar
