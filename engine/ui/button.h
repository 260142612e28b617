#pragma once
// Button: a click on it (pointer down and up over it, no drag) calls each of its `onClick`
// bindings in order while it is interactable. A binding names a target object and a public
// operation; an operation that the target does not have fails the scene load.
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine {

class Button : public Behaviour {
 public:
  static void Reflect(TypeBuilder<Button>& t);

  bool interactable = true;
  std::vector<Binding> onClick;
  Ref<Graphic> targetGraphic;  // tinted by the window for feedback
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Invokes onClick now if interactable and active (input scripts, tests). False when it did not.
  bool Click();
  bool isPressed() const { return pressed_; }  // a pointer went down on it and is still held
  int clickCount() const { return clicks_; }
  // The colour that the target graphic is drawn with now.
  glm::vec4 currentTint() const;

  unsigned pointerHooks() const override { return kPointerDown | kPointerUp | kPointerClick; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnDisable() override { pressed_ = false; }

 private:
  bool pressed_ = false;
  int clicks_ = 0;
};

}  // namespace engine
