/*
 * Turns a tap into a sale through one sequence: LerpObject moves and scales the button frame by
 * frame, then tells the carousel the price and ends the bidding. The price must have been set by
 * the bidding before the button is shown.
 */
#include "game/auction/sell_object.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/auction/mg_auction.h"
#include "game/auction/swipe_objects.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"

namespace game::auction {

namespace {

// Counted per frame and not per second, so the final size depends on the frame rate: a flight of
// 36 frames adds 18.
constexpr float kGrowthPerFrame = 0.5f;  // added to the x and y scale every frame of the flight

}  // namespace

void SellObject::Reflect(engine::TypeBuilder<SellObject>& t) {
  t.Field("MG", &SellObject::MG)
      .Field("action", &SellObject::action)
      .Field("StartAction", &SellObject::StartAction)
      .Field("price", &SellObject::price)
      .Field("butClose", &SellObject::butClose)
      .Field("Part", &SellObject::Part)
      .Field("timer", &SellObject::timer)
      .Field("timeOfTravel", &SellObject::timeOfTravel)
      .Field("currentTime", &SellObject::currentTime)
      .Field("normalizedValue", &SellObject::normalizedValue)
      .Field("rectTransform", &SellObject::rectTransform);
}

void SellObject::OnStart() {
  rectTransform = object().GetComponent<engine::UIRect>();
}

void SellObject::OnPointerClick(const engine::PointerEvent&) {
  StartSequence(LerpObject());
}

engine::Sequence SellObject::LerpObject() {
  currentTime = 0.0f;
  const glm::vec2 start(transform().localPosition());
  _price = price;
  // Time is added before the button moves, so the last pass reaches or passes the end: with 0.6 s
  // and frames of 0.25 s the passes stand at 0.25, 0.5 and 0.75, the last clamped to the middle.
  while (currentTime <= timeOfTravel) {
    currentTime += time().deltaTime;
    normalizedValue = currentTime / timeOfTravel;
    // Clamped to 0..1; a zero travel time (no number) counts as the start.
    const float f = normalizedValue > 0.0f ? std::min(normalizedValue, 1.0f) : 0.0f;
    if (rectTransform) rectTransform->SetAnchoredPosition(start + (glm::vec2(0.0f) - start) * f);
    const glm::vec3 s = transform().localScale();
    transform().SetLocalScale(glm::vec3(s.x + kGrowthPerFrame, s.y + kGrowthPerFrame, 1.0f));
    co_await engine::NextFrame();
  }

  // The sale by tap.
  audio::AudioMixer::Play(audio::kSoldClip);
  if (timer) timer->SetActive(false);
  if (MG) MG->ListNextObject(price);
  // Stops the automatic sale, which would otherwise still come due. It also deactivates this
  // button and so ends this sequence, which is why no co_await may follow the loop.
  if (action) action->HideClouds();
  if (StartAction) StartAction->SetActive(true);
  if (Part) Part->Play();
}

}  // namespace game::auction
