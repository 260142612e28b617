/*
 * Builds the world that UI tests run in and turns pointer traffic into text that can be compared.
 * A test places boxes, attaches recorders to them, pushes pointer events and runs frames; the
 * recorders then note the hooks they were called on. Recorders attached through Record write to
 * one log owned by the world, so the order of hooks across several objects can be checked.
 */
#pragma once
// A portrait screen with one overlay canvas, helpers to place images on it, a behaviour that
// records the pointer hooks it receives, and pointer gestures pushed through Input.
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "tests/support/media_world.h"

namespace test {

class PointerRecorder : public engine::Behaviour {
 public:
  // The mask returned by pointerHooks(); a test may change it so that the recorder asks for fewer
  // hooks.
  unsigned hooks = engine::kPointerDown | engine::kPointerUp | engine::kPointerClick |
                   engine::kPointerBeginDrag | engine::kPointerDrag | engine::kPointerEndDrag;
  std::string label;
  // Not owned. While it is null, calls are kept in `events` alone.
  std::vector<std::string>* log = nullptr;
  std::vector<engine::PointerEvent> events;

  unsigned pointerHooks() const override { return hooks; }
  void OnPointerDown(const engine::PointerEvent& e) override { Note("down", e); }
  void OnPointerUp(const engine::PointerEvent& e) override { Note("up", e); }
  void OnPointerClick(const engine::PointerEvent& e) override { Note("click", e); }
  void OnBeginDrag(const engine::PointerEvent& e) override { Note("beginDrag", e); }
  void OnDrag(const engine::PointerEvent& e) override { Note("drag", e); }
  void OnEndDrag(const engine::PointerEvent& e) override { Note("endDrag", e); }

 private:
  // Keeps a copy of the event and adds a line of label, kind and pointer id: a press by pointer 0
  // on a recorder labelled "a" gives "a:down#0".
  void Note(const char* kind, const engine::PointerEvent& e) {
    events.push_back(e);
    if (log) log->push_back(label + ":" + kind + "#" + std::to_string(e.pointerId));
  }
};

struct UIWorld : MediaWorld {
  engine::SceneObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  std::vector<std::string> log;

  explicit UIWorld(glm::vec2 screen = {1080.0f, 1920.0f}) : MediaWorld(screen) {
    Register<PointerRecorder>("PointerRecorder");
    canvasObject = &Make("Canvas");
    canvasObject->AddComponent<engine::UIRect>();
    canvas = canvasObject->AddComponent<engine::Canvas>();
  }

  // An image of `size` centred on screen pixel `centre` (canvas units are pixels at 1080 wide).
  engine::Image& Box(const std::string& name, glm::vec2 centre, glm::vec2 size,
                     engine::SceneObject* parent = nullptr) {
    // Without a parent the box goes straight under the canvas. The UIRect is added before the
    // position is set, so that the move reaches the rect's layout.
    engine::SceneObject& o = Make(name, parent ? parent : canvasObject);
    auto* rect = o.AddComponent<engine::UIRect>();
    rect->SetSizeDelta(size);
    o.transform().SetPosition(glm::vec3(centre, 0.0f));
    return *o.AddComponent<engine::Image>();
  }
  // Adds the recorder to the object that owns `on`, beside that component. The recorder keeps the
  // address of this world's log, so the world must stay where it is while recorders are in use.
  PointerRecorder& Record(engine::Component& on, const std::string& label) {
    auto* r = on.object().AddComponent<PointerRecorder>();
    r->label = label;
    r->log = &log;
    return *r;
  }

  engine::Input& input() { return *media.input; }
  // Down, Move and Up push an event and run no frame; the caller runs Frames when the gesture
  // should take effect. Tap does that itself, with the press and the release in the same frame.
  void Down(glm::vec2 p, int id = 0) { input().Push({id, engine::PointerKind::Down, p}); }
  void Move(glm::vec2 p, int id = 0) { input().Push({id, engine::PointerKind::Move, p}); }
  void Up(glm::vec2 p, int id = 0) { input().Push({id, engine::PointerKind::Up, p}); }
  void Tap(glm::vec2 p, int id = 0) {
    Down(p, id);
    Up(p, id);
    Frames(1);
  }
};

}  // namespace test
