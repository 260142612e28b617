/*
 * Runs the colour pulse as two sequences that take turns: each starts the other as its last step,
 * and OnStart starts the first. They share red and blue, so each one goes on from where the other
 * stopped.
 */
#include "game/props/color_animate.h"

#include <glm/glm.hpp>

#include "engine/core/reflection.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"

namespace game::props {

namespace {
constexpr float kStep = 0.03f;      // change of red and blue per frame
constexpr float kHoldWhite = 0.5f;  // [Units: s] white pause between pulses
}  // namespace

void ColorAnimate::Reflect(engine::TypeBuilder<ColorAnimate>& t) {
  t.Field("red", &ColorAnimate::red)
      .Field("blue", &ColorAnimate::blue)
      .Field("ren", &ColorAnimate::ren);
}

void ColorAnimate::OnStart() {
  ren = object().GetComponent<engine::Renderer>();
  StartSequence(AnimToGreen());
}

void ColorAnimate::ApplyColour() {
  if (engine::Renderer* renderer = ren.get())
    renderer->material().color = glm::vec4(red, 1.0f, blue, 1.0f);
}

engine::Sequence ColorAnimate::AnimToGreen() {
  // red alone decides when to stop and blue moves along with it. From 1 it takes 34 frames, ending
  // near -0.02, so the pulse's length depends on the frame rate.
  while (red > 0.0f) {
    red -= kStep;
    blue -= kStep;
    ApplyColour();
    co_await engine::EndOfFrame();
  }
  StartSequence(AnimToWhite());
}

engine::Sequence ColorAnimate::AnimToWhite() {
  while (red < 1.0f) {
    red += kStep;
    blue += kStep;
    ApplyColour();
    co_await engine::EndOfFrame();
  }
  co_await engine::Wait(kHoldWhite);
  StartSequence(AnimToGreen());
}

}  // namespace game::props
