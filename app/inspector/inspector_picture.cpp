/*
 * Settles the selection and starts a windowless overlay before anything is rendered, so a failure
 * returns its message with `view` untouched.
 */
#include "app/inspector/inspector_picture.h"

#include <memory>

#include "app/inspector/inspector.h"
#include "app/inspector/inspector_overlay.h"
#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "game/core/global.h"

namespace burglar {

std::string DrawInspectorPicture(OffscreenView& view, engine::Engine& engine,
                                 std::string_view select, const std::vector<std::string>& lines,
                                 const PhaseTimes* phases) {
  Inspector inspector(engine);
  if (select.empty()) {
    // Whether this worked is read from selected() afterwards; only the lookup by name reports
    // through its return value.
    inspector.Select(game::core::Global::Player.get());
    if (!inspector.selected()) return "--select: this scene has no burglar; name an object";
  } else if (!inspector.Select(select)) {
    return "--select: no object named '" + std::string(select) + "'";
  }
  std::string error;
  std::unique_ptr<InspectorOverlay> overlay = InspectorOverlay::Create(nullptr, nullptr, error);
  if (!overlay) return error;
  OverlayFeeds feeds;
  feeds.phases = phases;
  // The feed holds views, not copies: `lines` must stay alive and unchanged until the last Draw
  // below.
  for (const std::string& line : lines) feeds.lines.emplace_back(line);
  // ImGui lays a new panel out in its first frame; the second is the one kept.
  for (int frame = 0; frame < 2; ++frame) {
    view.Render(engine);
    overlay->Draw(inspector, feeds, view.size(), view.framebuffer());
  }
  return "";
}

}  // namespace burglar
