#pragma once
// The UI subsystem and event system. In the frame's input phase it takes the pointer events that
// Input received and routes each to the topmost raycast target under the pointer (later in draw
// order is on top: canvas sort order, then hierarchy order), bubbling up from there to the first
// object whose behaviours handle that kind of hook:
//   down      -> pointer down on the object under the pointer
//   move      -> begin drag once the pointer has moved `dragThreshold` pixels from its press,
//                then drag, on the drag handler found at the press
//   up        -> pointer up on the up handler found at the press; click when the click handler
//                under the pointer is the one found at the press and no drag began; end drag
// Up to Input::kMaxPointers pointers are tracked at once, each on its own.
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/subsystem.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Engine;
class Graphic;
class Input;
class TypeRegistry;

class UISystem final : public Subsystem {
 public:
  UISystem(Engine& engine, Input& input) : engine_(engine), input_(input) {}

  void DispatchInput() override;

  // Every active, enabled graphic inside a canvas, back to front. The list lives in the system
  // and is valid until the next call.
  std::span<Graphic* const> DrawOrder() const;
  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(glm::vec2 screen) const;
  // The object of the topmost raycast target under the point; null for none.
  SceneObject* Raycast(glm::vec2 screen) const;

  // Clicks the first active object with that name (or path): a pointer down and up at the centre
  // of its rectangle, routed like any other (next input phase); an object with a button and no
  // rectangle has the button clicked at once. False (with a warning) when there is no such
  // object or nothing to click on it.
  bool ClickObject(std::string_view name);

  // [Units: px] distance from the press at which a drag begins: 10 px on a 1080 px wide screen,
  // in proportion on others, unless set.
  float dragThreshold() const;
  void SetDragThreshold(float px) { dragThreshold_ = px; }

  // A pointer now held, as the event system sees it (tests, the window's feedback).
  struct PointerState {
    int pointerId = -1;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 position{0.0f};
    Ref<SceneObject> hit;          // raycast target under the press
    Ref<SceneObject> downHandler;  // got pointer down
    Ref<SceneObject> upHandler;
    Ref<SceneObject> clickHandler;
    Ref<SceneObject> dragHandler;
    bool dragging = false;
  };
  const PointerState* FindPointer(int pointerId) const;

 private:
  void Press(int id, glm::vec2 position);
  void Move(int id, glm::vec2 position);
  void Release(int id, glm::vec2 position);
  PointerEvent MakeEvent(const PointerState& s, glm::vec2 position, glm::vec2 delta) const;

  Engine& engine_;
  Input& input_;
  float dragThreshold_ = -1.0f;
  std::vector<PointerState> pointers_;
  std::vector<Component*> canvases_;  // the canvases DispatchInput lays out this frame
  // Buffers of DrawOrder, kept so that finding the draw order allocates nothing.
  struct Drawn {
    Graphic* graphic;
    int order;
    std::size_t sequence;
  };
  mutable std::vector<SceneObject*> roots_;
  mutable std::vector<const SceneObject*> canvasTops_;  // top-level objects holding a canvas
  mutable std::vector<Drawn> drawn_;
  mutable std::vector<Graphic*> order_;
};

// Registers Canvas, UIRect, Image, RawImage, Text and Button.
void RegisterUITypes(TypeRegistry& types);
// Adds the UI subsystem, reading pointer events from `input` (added before it).
UISystem& AddUISystem(Engine& engine, Input& input);

}  // namespace engine
