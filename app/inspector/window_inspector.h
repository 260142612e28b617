#pragma once
// The inspector in the game window: F1 shows or hides the overlay, F5 reloads the running
// scene from disk (a content error opens the overlay and is shown there; the game goes on).
// While the overlay is shown it takes the pointer over its panels and the keyboard while a
// field is typed into; with "click picks" on, a click in the 3D view selects the object under
// the pointer instead of reaching the game. Hidden, it takes nothing but F1 and F5, and the
// game runs exactly as without it.
//
//   WindowInspector inspector;                    // made before the engine, gone after it
//   ... make the engine ...
//   inspector.Attach(engine, input, window, &session.recentTrace(), err);
//   if (!inspector.Handle(event)) input.Handle(event);   // each SDL event
//   engine.Step(dt); inspector.Draw(drawableSize);        // over the drawn frame
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/inspector/inspector.h"
#include "app/inspector/inspector_overlay.h"
#include "app/inspector/line_tail.h"
#include "app/inspector/phase_times.h"

union SDL_Event;
struct SDL_Window;

namespace burglar {

class WindowInput;

class WindowInspector {
 public:
  WindowInspector() = default;
  WindowInspector(const WindowInspector&) = delete;
  WindowInspector& operator=(const WindowInspector&) = delete;

  // Once the engine exists; the overlay shows the last lines of `trace` (none when null). Without
  // an overlay (ImGui could not start; said on `err`) F5 still reloads and F1 does nothing.
  // The window's OpenGL context must be current.
  void Attach(engine::Engine& engine, WindowInput& input, SDL_Window* window, const LineTail* trace,
              std::ostream& err);
  // True when the event was the inspector's, so the game must not get it.
  bool Handle(const SDL_Event& event);
  // Draws the overlay, when shown, over the frame just drawn.
  void Draw(glm::ivec2 drawableSize);

  // The trace lines the panel shows, oldest first: the window session's last trace lines.
  std::vector<std::string_view> traceShown() const;
  bool shown() const { return shown_; }
  void Show(bool shown);
  Inspector* inspector() { return inspector_ ? &*inspector_ : nullptr; }

 private:
  const LineTail* trace_ = nullptr;
  std::optional<Inspector> inspector_;
  std::unique_ptr<InspectorOverlay> overlay_;
  PhaseTimes phases_;
  WindowInput* input_ = nullptr;
  bool shown_ = false;
  bool picking_ = false;      // the left button went down in the 3D view to pick
  uint32_t gameButtons_ = 0;  // mouse buttons whose press went to the game, as bits
};

}  // namespace burglar
