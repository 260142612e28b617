/*
 * Flattens the UI's draw order into a list of elements a player can see or press, then tests that
 * list for layout problems. Collect does all the measuring; the checks read only its Layout and
 * append messages to the caller's Problems, so they can run in any order. Rectangles are kept in
 * screen units, while minimum button and text sizes are compared in window pixels, using the ratio
 * of the fitted height to the screen height.
 */
#include "tests/support/hud_checks.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace test::hud {

namespace {

// Works in two ways: an edge may pass the frame by this much, and two areas must share more than
// this on both axes to count as overlapping.
constexpr float kSlack = 0.5f;  // [Units: px] rounding

std::string PathOf(const engine::SceneObject& object) {
  std::string path = object.name();
  for (const engine::Transform* p = object.transform().parent(); p; p = p->parent())
    path = p->object().name() + "/" + path;
  return path;
}

// Rotation can make any corner the outermost, so all four are transformed and boxed. The box
// starts inside out, which lets the first corner set both ends.
engine::UIRectArea ScreenBounds(const engine::UIRect& rect) {
  const engine::UIRectArea local = rect.rect();
  engine::UIRectArea out{glm::vec2(1e30f), glm::vec2(-1e30f)};
  for (glm::vec2 corner : {local.min, local.max, glm::vec2(local.min.x, local.max.y),
                           glm::vec2(local.max.x, local.min.y)}) {
    const glm::vec2 p = rect.LocalToScreen(corner);
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

float OverlapArea(const engine::UIRectArea& a, const engine::UIRectArea& b) {
  const glm::vec2 size = glm::min(a.max, b.max) - glm::max(a.min, b.min);
  // Each axis is tested by itself because areas apart on both give two negative sizes, and -10
  // times -5 would pass for an overlap of 50.
  return size.x > kSlack && size.y > kSlack ? size.x * size.y : 0.0f;
}

std::string Describe(const engine::UIRectArea& r) {
  return fmt::format("({:.0f},{:.0f})-({:.0f},{:.0f})", r.min.x, r.min.y, r.max.x, r.max.y);
}

// Undoes the sRGB curve, since luminance has to be summed in linear light: 0.5 becomes about
// 0.214.
float Channel(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(glm::vec3 c) {
  return 0.2126f * Channel(c.r) + 0.7152f * Channel(c.g) + 0.0722f * Channel(c.b);
}

// Blends the stored colour values directly and gives an opaque result, so layers can be stacked by
// repeated calls. White at alpha 0.25 over black gives 0.25 grey.
glm::vec3 Over(glm::vec3 ground, glm::vec4 paint) {
  return glm::mix(ground, glm::vec3(paint), std::clamp(paint.a, 0.0f, 1.0f));
}

}  // namespace

float ContrastRatio(glm::vec3 a, glm::vec3 b) {
  const float la = Luminance(a), lb = Luminance(b);
  // The order of the arguments does not matter. The added 0.05 avoids division by zero and bounds
  // the result: equal colours give 1, white on black 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Layout Collect(const engine::Engine& engine, glm::ivec2 window) {
  Layout layout;
  layout.window = window;
  layout.screen = engine.screenSize();
  layout.fit = engine::FitScreen(glm::vec2(window), layout.screen);
  // A screen 1920 high shown 960 high gives 0.5. The lower bound of 1 avoids dividing by a zero
  // height.
  const float windowPerScreen = layout.fit.size.y / std::max(layout.screen.y, 1.0f);
  const engine::UISystem* ui = engine.Get<engine::UISystem>();
  if (!ui) return layout;
  const engine::UIRectArea whole{glm::vec2(0.0f), layout.screen};
  // Elements keep this order, and the covering pass below relies on it: a later index is drawn on
  // top.
  for (engine::Graphic* g : ui->DrawOrder()) {
    engine::Canvas* canvas = g->canvas();
    engine::UIRect* rect = g->rect();
    if (!canvas || !rect || canvas->rootCanvas().renderMode == engine::CanvasRenderMode::WorldSpace)
      continue;
    Element e;
    e.path = PathOf(g->object());
    e.screen = ScreenBounds(*rect);
    const auto* button = g->object().GetComponent<engine::Button>();
    // An enabled button is kept even when its graphic is invisible, since its size and spacing
    // still matter. The text and overlay checks skip it through `drawn`.
    e.button = button && button->isActiveAndEnabled();
    e.drawn = g->color.a > 0.002f;
    e.alpha = g->color.a;
    if (!e.drawn && !e.button) continue;  // an invisible area: drags, layout
    // Elements wholly off screen are only counted, while partly visible ones stay for
    // CheckInsideFrame to report. One no thicker than the slack on either axis also lands here, as
    // its overlap is zero.
    if (OverlapArea(e.screen, whole) <= 0.0f) {
      ++layout.parked;
      continue;
    }
    const glm::vec2 size = e.screen.size();
    // Half the screen's area is enough: on a 1080x1920 screen a 1080x960 panel just qualifies.
    e.backdrop = size.x * size.y >= 0.5f * layout.screen.x * layout.screen.y;
    if (const auto* text = dynamic_cast<const engine::Text*>(g)) {
      e.isText = true;
      // Measures one local unit after all scaling and rotation. Font size 40 at a scale of 1.5, in
      // a window at 0.5, gives 30 pixels.
      const float unitsToScreen =
          glm::length(rect->LocalToScreen({0.0f, 1.0f}) - rect->LocalToScreen({0.0f, 0.0f}));
      e.textPixels = static_cast<float>(text->fontSize) * unitsToScreen * windowPerScreen;
      e.textColor = text->color;
      if (text->hasOutline()) e.outline = text->outlineColor;
      // The images it is drawn on: those of its ancestors under its centre.
      const glm::vec2 centre = e.screen.center();
      for (const engine::Transform* p = g->transform().parent(); p; p = p->parent()) {
        const auto* image = p->object().GetComponent<engine::Image>();
        const auto* imageRect = p->object().GetComponent<engine::UIRect>();
        if (!image || !imageRect || !image->isActiveAndEnabled() || !(image->color.a > 0.0f))
          continue;
        if (!ScreenBounds(*imageRect).Contains(centre)) continue;
        // The walk goes from the inside out, so inserting at the front leaves the outermost image
        // first, the order in which the contrast check paints them.
        e.behind.insert(e.behind.begin(), image->color);
      }
    }
    layout.elements.push_back(std::move(e));
  }
  // What an opaque panel drawn later hides is not on screen.
  std::vector<Element> shown;
  for (std::size_t i = 0; i < layout.elements.size(); ++i) {
    const Element& e = layout.elements[i];
    bool hidden = false;
    for (std::size_t j = i + 1; j < layout.elements.size() && !hidden; ++j) {
      const Element& over = layout.elements[j];
      // Both corners must be inside, so a partly covered element stays. A panel that is itself
      // covered still hides what lies below it, because `shown` is built apart and the full list
      // is left whole until the loop ends.
      hidden = over.backdrop && over.alpha >= 0.9f && over.screen.Contains(e.screen.min) &&
               over.screen.Contains(e.screen.max);
    }
    if (hidden)
      ++layout.covered;
    else
      shown.push_back(e);
  }
  layout.elements = std::move(shown);
  return layout;
}

// Compares the fitted screen with the window in window pixels, then each element with the screen
// in screen units. Backdrops are held to the same limits: a left edge at -0.4 passes, one at -3 is
// reported.
void CheckInsideFrame(const Layout& layout, Problems& problems) {
  const glm::vec2 far = layout.fit.origin + layout.fit.size;
  if (layout.fit.origin.x < -kSlack || layout.fit.origin.y < -kSlack ||
      far.x > static_cast<float>(layout.window.x) + kSlack ||
      far.y > static_cast<float>(layout.window.y) + kSlack)
    problems.push_back("the screen does not fit the window");
  for (const Element& e : layout.elements) {
    if (e.screen.min.x < -kSlack || e.screen.min.y < -kSlack ||
        e.screen.max.x > layout.screen.x + kSlack || e.screen.max.y > layout.screen.y + kSlack)
      problems.push_back(fmt::format("{} at {} is cut by the {}x{} screen's edge", e.path,
                                     Describe(e.screen), layout.screen.x, layout.screen.y));
  }
}

void CheckButtonsApartAndLargeEnough(const Layout& layout, Problems& problems, float minimum) {
  const float windowPerScreen = layout.fit.size.y / std::max(layout.screen.y, 1.0f);
  for (std::size_t i = 0; i < layout.elements.size(); ++i) {
    const Element& a = layout.elements[i];
    if (!a.button) continue;
    // The shorter side decides: 80x40 units at a ratio of 0.5 are 40x20 pixels, and 20 is compared
    // with the minimum.
    const glm::vec2 size = a.screen.size() * windowPerScreen;
    if (std::min(size.x, size.y) < minimum)
      problems.push_back(fmt::format("button {} is {:.0f}x{:.0f} px, under {:.0f}", a.path, size.x,
                                     size.y, minimum));
    // Starting after `a` reports each overlapping pair once.
    for (std::size_t j = i + 1; j < layout.elements.size(); ++j) {
      const Element& b = layout.elements[j];
      if (b.button && OverlapArea(a.screen, b.screen) > 0.0f)
        problems.push_back(fmt::format("buttons {} {} and {} {} overlap", a.path,
                                       Describe(a.screen), b.path, Describe(b.screen)));
    }
  }
}

void CheckTextLegibleAndInContrast(const Layout& layout, Problems& problems, float minimum) {
  for (const Element& e : layout.elements) {
    if (!e.isText || !e.drawn) continue;
    if (e.textPixels < minimum)
      problems.push_back(
          fmt::format("text {} is {:.1f} px high, under {:.0f}", e.path, e.textPixels, minimum));
    // The scene behind the HUD can have any brightness, so both extremes are tried and one text
    // can be reported twice. White text on a black panel at alpha 0.5 reaches 21 over black, but
    // over white the ground is 0.5 grey and the ratio only about 3.98.
    for (glm::vec3 world : {glm::vec3(1.0f), glm::vec3(0.0f)}) {
      glm::vec3 ground = world;
      for (glm::vec4 image : e.behind) ground = Over(ground, image);
      // An outline lies directly around the glyphs, so it is painted last and becomes the ground
      // the text is compared with.
      if (e.outline.a > 0.0f) ground = Over(ground, e.outline);
      const float ratio = ContrastRatio(Over(ground, e.textColor), ground);
      if (ratio < 4.5f)
        problems.push_back(fmt::format("text {} has contrast {:.2f} over a {} world", e.path, ratio,
                                       world.r > 0.5f ? "white" : "black"));
    }
  }
}

void CheckOverlayClear(const Layout& layout, std::pair<glm::vec2, glm::vec2> overlay,
                       Problems& problems) {
  // The pair is the minimum corner, then the maximum, in screen units. Swapped corners would give
  // negative sizes and match nothing. Backdrops are exempt below, since a panel that large may
  // well reach under the strip.
  const engine::UIRectArea strip{overlay.first, overlay.second};
  for (const Element& e : layout.elements)
    if (e.drawn && !e.backdrop && OverlapArea(strip, e.screen) > 0.0f)
      problems.push_back(fmt::format("the frame-time strip {} covers {} {}", Describe(strip),
                                     e.path, Describe(e.screen)));
}

}  // namespace test::hud
