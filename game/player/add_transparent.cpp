#include "game/player/add_transparent.h"

#include <cstddef>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "game/core/global.h"

namespace game::player {

using core::Global;

namespace {

constexpr float kStartAlpha = 0.9f;
constexpr float kEndAlpha = 0.4f;
constexpr float kAlphaStep = 0.1f;
constexpr float kStepSeconds = 0.05f;

}  // namespace

void AddTransparent::Reflect(engine::TypeBuilder<AddTransparent>& t) {
  t.Field("Transparent", &AddTransparent::Transparent);
}

void AddTransparent::OnStart() {
  auto* renderer = object().GetComponent<engine::Renderer>();
  if (!renderer) return;
  Global::ToFadeMode(renderer->material());

  // A child keeps the one fader it has: the previous wall is restored on every physics step,
  // and a new fader per child each time would pile up without end.
  // By index: the list is read afresh after each addition (whose hooks could change it).
  for (std::size_t i = 0; i < transform().children().size(); ++i) {
    engine::SceneObject& part = transform().children()[i]->object();
    if (!part.GetComponent<AddTransparent>()) part.AddComponent<AddTransparent>();
  }
  StartSequence(wallTransparent());
}

engine::Sequence AddTransparent::wallTransparent() {
  if (!Transparent) {
    if (auto* renderer = object().GetComponent<engine::Renderer>())
      Global::ToOpaqueMode(renderer->material());
    engine().Destroy(*this);
    co_return;
  }
  float alpha = kStartAlpha;
  while (true) {
    if (auto* renderer = object().GetComponent<engine::Renderer>())
      renderer->material().color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
    co_await engine::Wait(kStepSeconds);
    if (!(alpha > kEndAlpha)) break;
    alpha -= kAlphaStep;
  }
}

}  // namespace game::player
