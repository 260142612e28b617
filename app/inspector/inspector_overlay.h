#pragma once
// The inspector overlay, drawn with Dear ImGui over the game's frame: the scene tree with each
// object's active flag; the selected object's transform and every reflected field of each of its
// components, editable (edits go through Inspector); the frame's phase times as a graph; the
// last trace lines; the stored settings; and a content error from the last reload.
//
// It draws into the window it was made for (taking that window's SDL events), or, made without
// one, into whatever framebuffer each Draw names (screenshots).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;
struct ImGuiContext;

namespace burglar {

class Inspector;
class PhaseTimes;

struct OverlayFeeds {
  const PhaseTimes* phases = nullptr;   // null: no graph
  std::vector<std::string_view> lines;  // the last trace lines, oldest first
};

class InspectorOverlay {
 public:
  // Needs the OpenGL 3.3 context current, now and for each later call. Null with the reason
  // in `error` when ImGui's renderer cannot start.
  static std::unique_ptr<InspectorOverlay> Create(SDL_Window* window, void* glContext,
                                                  std::string& error);
  ~InspectorOverlay();
  InspectorOverlay(const InspectorOverlay&) = delete;
  InspectorOverlay& operator=(const InspectorOverlay&) = delete;

  // Gives ImGui a window event (window overlays only).
  void Process(const SDL_Event& event);
  // Whether the pointer or the keyboard is the overlay's (over one of its panels, typing into
  // a field), as of the last frame drawn.
  bool wantsPointer() const;
  // Whether window point (x, y) (SDL's window coordinates) is on the panel as last drawn.
  bool OverPanel(glm::vec2 point) const;
  bool wantsKeyboard() const;
  // Whether a click in the 3D view picks the object under it (a checkbox on the panel).
  bool picking() const { return picking_; }

  // Builds one frame of the overlay and draws it over framebuffer `framebuffer` of `size`
  // pixels (a window overlay takes its size from the window).
  void Draw(Inspector& inspector, const OverlayFeeds& feeds, glm::ivec2 size,
            unsigned framebuffer = 0);

 private:
  InspectorOverlay() = default;
  void Build(Inspector& inspector, const OverlayFeeds& feeds);
  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool sdlBackend_ = false;
  bool glBackend_ = false;
  bool picking_ = true;
  glm::vec2 placedFor_{-1.0f};  // the display size the panel was last placed for
  glm::vec2 panelMin_{0.0f};
  glm::vec2 panelMax_{0.0f};
  // The pointer as the window's events last placed it: ImGui's SDL backend reads the pointer
  // from SDL's state only while the window has the keyboard focus.
  glm::vec2 mouse_{0.0f};
  bool mouseKnown_ = false;
};

// The colour the selected object's name is written in at the top of the panel (RGBA 0..1).
inline constexpr float kSelectedNameColour[4] = {1.0f, 0.82f, 0.25f, 1.0f};

// The pixels the overlay's font covers when it writes `text` on one line: 255 where a glyph is
// solid, 0 where nothing is drawn (a picture can be searched for it). Row-major, top row first.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;
};
TextMask OverlayTextMask(std::string_view text);

}  // namespace burglar
