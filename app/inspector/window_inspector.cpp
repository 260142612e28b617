/*
 * Decides for each SDL event whether the inspector or the game gets it, and draws the overlay
 * while it is shown. Attach has to come first: before it, Handle passes everything on and Show and
 * Draw do nothing. A press that went to the game or started a pick is remembered, so that its
 * release goes the same way wherever the pointer is by then. Visibility changes only in Show,
 * which also clears that memory.
 */
#include "app/inspector/window_inspector.h"

#include <SDL.h>

#include <ostream>

#include "app/window_input.h"
#include "engine/core/engine.h"
#include "game/core/global.h"

namespace burglar {

namespace {
uint32_t ButtonBit(uint8_t button) {
  // Button 3 gives 8. Shifting by 32 or more would be undefined, so such a button gets no bit and
  // its press is not remembered.
  return button < 32 ? 1u << button : 0u;
}
}  // namespace

void WindowInspector::Attach(engine::Engine& engine, WindowInput& input, SDL_Window* window,
                             const LineTail* trace, std::ostream& err) {
  inspector_.emplace(engine);
  trace_ = trace;
  input_ = &input;
  std::string error;
  overlay_ = InspectorOverlay::Create(window, SDL_GL_GetCurrentContext(), error);
  if (!overlay_) err << "burglar: " << error << "; F1 shows no inspector\n";
}

void WindowInspector::Show(bool shown) {
  if (!overlay_ || !inspector_) return;
  shown_ = shown;
  picking_ = false;
  gameButtons_ = 0;
  // Timed only while shown: hidden, the frame is exactly the one without an inspector.
  inspector_->engine().SetPhaseObserver(shown ? &phases_ : nullptr);
  if (!shown) return;
  input_->ReleaseAll();  // a held drag would otherwise never end
  // Opened with nothing selected (at first, or after a level change), it shows the burglar, as
  // `screenshot --inspector` does.
  if (!inspector_->selected()) inspector_->Select(game::core::Global::Player.get());
}

bool WindowInspector::Handle(const SDL_Event& event) {
  if (!inspector_) return false;
  // F1 and F5 are always the inspector's: no field takes them as text.
  if (event.type == SDL_KEYDOWN && !event.key.repeat) {
    if (event.key.keysym.scancode == SDL_SCANCODE_F1) {
      Show(!shown_);
      return true;
    }
    if (event.key.keysym.scancode == SDL_SCANCODE_F5) {
      // An empty result leaves the overlay shown or hidden as it was; an error opens it, and if it
      // is already open Show still runs its resets.
      if (!inspector_->Reload().empty()) Show(true);
      return true;
    }
  }
  if (!shown_) return false;
  // ImGui sees the event even when the game gets it too.
  overlay_->Process(event);
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // wantsPointer() dates from the last frame drawn, so a click that lands on the panel before
      // the next frame is caught by its own position.
      if (overlay_->wantsPointer() || overlay_->OverPanel({static_cast<float>(event.button.x),
                                                           static_cast<float>(event.button.y)}))
        return true;
      if (event.button.button == SDL_BUTTON_LEFT && overlay_->picking()) {
        picking_ = true;
        inspector_->Pick(input_->ToScreen(static_cast<float>(event.button.x),
                                          static_cast<float>(event.button.y)));
        return true;
      }
      gameButtons_ |= ButtonBit(event.button.button);
      return false;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && picking_) {
        picking_ = false;
        return true;
      }
      // Asked before wantsPointer(): a drag begun in the game and let go over the panel must still
      // end there.
      if (gameButtons_ & ButtonBit(event.button.button)) {  // the game had the press
        gameButtons_ &= ~ButtonBit(event.button.button);
        return false;
      }
      return overlay_->wantsPointer();
    case SDL_MOUSEMOTION:
      return picking_ || overlay_->wantsPointer();
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return overlay_->wantsPointer();
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return overlay_->wantsKeyboard();
    default:
      return false;
  }
}

std::vector<std::string_view> WindowInspector::traceShown() const {
  std::vector<std::string_view> lines;
  // The views point into the tail's strings and die when Add drops those lines, so Draw fetches
  // them afresh for each frame.
  if (trace_)
    for (const std::string& line : trace_->lines()) lines.emplace_back(line);
  return lines;
}

void WindowInspector::Draw(glm::ivec2 drawableSize) {
  if (!shown_ || !overlay_ || !inspector_) return;
  OverlayFeeds feeds;
  feeds.phases = &phases_;
  feeds.lines = traceShown();
  overlay_->Draw(*inspector_, feeds, drawableSize);
}

}  // namespace burglar
