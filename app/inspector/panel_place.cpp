/*
 * Tries the bar beside the fitted screen first, then falls back to a share of the window's width.
 */
#include "app/inspector/panel_place.h"

#include <algorithm>

#include "engine/math/screen_fit.h"

namespace burglar {

PanelPlace PlacePanel(glm::vec2 window, glm::vec2 screen) {
  PanelPlace place;
  place.origin = glm::vec2(kPanelMargin);
  const float height = std::max(window.y - 2.0f * kPanelMargin, 0.0f);
  const float bar = engine::FitScreen(window, screen).origin.x;
  if (bar - 2.0f * kPanelMargin >= kPanelNarrowest) {
    place.size = {std::min(bar - 2.0f * kPanelMargin, kPanelWidest), height};
    place.docked = true;
    return place;
  }
  const float room = std::max(window.x - 2.0f * kPanelMargin, 0.0f);
  // A window 1000 wide gives 450; at 400 the share of 180 is raised to 240; at 200 the room, 188,
  // wins.
  place.size = {std::min(std::clamp(window.x * kPanelShare, kPanelNarrowest, kPanelWidest), room),
                height};
  return place;
}

}  // namespace burglar
