#pragma once
// What the HUD layout tests look at: every user-interface element on the screen canvases of a
// running engine, placed in the window it is drawn into, and the checks made on them.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/screen_fit.h"
#include "engine/ui/ui_rect.h"

namespace engine {
class Engine;
}

namespace test::hud {

struct Element {
  std::string path;           // scene path, for messages
  engine::UIRectArea screen;  // [Units: engine screen px] axis-aligned bounds
  bool drawn = false;         // something visible (colour with alpha)
  bool button = false;        // an active button: a tap target
  bool backdrop = false;      // covers half the screen or more (a panel behind the rest)
  float alpha = 0.0f;         // of its colour
  bool isText = false;
  float textPixels = 0.0f;  // [Units: window px] the font's size as drawn
  glm::vec4 textColor{0.0f};
  glm::vec4 outline{0.0f};        // the text's outline colour (alpha 0: none)
  std::vector<glm::vec4> behind;  // images under the element, outermost first
};

struct Layout {
  glm::ivec2 window{0};           // [Units: px] the target drawn into
  glm::vec2 screen{0.0f};         // the engine's screen
  engine::ScreenFit fit;          // where that screen sits in the window
  std::vector<Element> elements;  // on screen, back to front
  int parked = 0;   // elements wholly outside the screen (a panel slid away, lots beside the view)
  int covered = 0;  // elements under an opaque panel drawn over them (the level under the auction)
};

using Problems = std::vector<std::string>;

Layout Collect(const engine::Engine& engine, glm::ivec2 window);

// Every element shown lies inside the screen, and the screen inside the window.
void CheckInsideFrame(const Layout& layout, Problems& problems);
// No two buttons overlap; each is at least `minimum` window pixels on its short side.
void CheckButtonsApartAndLargeEnough(const Layout& layout, Problems& problems,
                                     float minimum = 44.0f);
// Each text is drawn at least `minimum` window pixels high and has a contrast ratio of 4.5 or
// more (WCAG AA) against what is behind it, over a white and over a black world alike.
void CheckTextLegibleAndInContrast(const Layout& layout, Problems& problems, float minimum = 15.0f);
// The frame-time strip (min, max in screen px) covers no HUD element but backdrops.
void CheckOverlayClear(const Layout& layout, std::pair<glm::vec2, glm::vec2> overlay,
                       Problems& problems);

// WCAG contrast ratio of two colours (sRGB, 0..1), 1 to 21.
float ContrastRatio(glm::vec3 a, glm::vec3 b);

}  // namespace test::hud
