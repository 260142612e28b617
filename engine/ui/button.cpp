/*
 * Turns pointer events into calls of the bound operations and picks the tint for the button's
 * state. Press and release only flip the flag that the tint reads; a pointer click takes the same
 * path as a direct call, so both meet the same checks.
 */
#include "engine/ui/button.h"

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor);
}

bool Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  ++clicks_;
  // A copy: a bound operation may change this button's bindings or destroy it.
  std::vector<Binding> bindings = onClick;
  for (const Binding& b : bindings) {
    if (!b.Invoke())
      engine().diagnostics().Warn(
          fmt::format("Button '{}': onClick '{}' found no target", object().path(), b.operation));
  }
  // True means the click was accepted, even with no bindings or with some that found no target.
  return true;
}

glm::vec4 Button::currentTint() const {
  if (!interactable) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(const PointerEvent&) {
  pressed_ = true;
}
void Button::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
}
void Button::OnPointerClick(const PointerEvent&) {
  Click();
}

}  // namespace engine
