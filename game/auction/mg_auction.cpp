/*
 * Runs a bidding as two sequences side by side, StartGame for the buttons and ShowTimer for the
 * label, both started by ReloadMG and both stopped by HideClouds. The countdown is only a display:
 * the automatic sale comes from StartGame's own waits. A sale is made by handing a price to the
 * carousel, whose sequence belongs to another component and so goes on after the bidding has
 * stopped.
 */
#include "game/auction/mg_auction.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/auction/sell_object.h"
#include "game/auction/swipe_objects.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"

namespace game::auction {

using engine::Ref;
using engine::SceneObject;

namespace {

constexpr float kButtonInterval = 0.5f;  // [Units: s] between bid buttons, and before the first
constexpr int32_t kCountdownFrom = 5;    // [Units: s]
constexpr float kCountdownStep = 1.0f;   // [Units: s]

}  // namespace

void MGAuction::Reflect(engine::TypeBuilder<MGAuction>& t) {
  t.Field("fill", &MGAuction::fill)
      .Field("GameCount", &MGAuction::GameCount)
      .Field("_GameCount", &MGAuction::_GameCount)
      .Field("txt", &MGAuction::txt)
      .Field("price", &MGAuction::price)
      .Field("minPrice", &MGAuction::minPrice)
      .Field("MaxPrice", &MGAuction::MaxPrice)
      .Field("TimeSecondGame", &MGAuction::TimeSecondGame)
      .Field("mgButtons", &MGAuction::mgButtons)
      .Field("mgButtonsPos", &MGAuction::mgButtonsPos)
      .Field("prices", &MGAuction::prices)
      .Field("ButtonClose", &MGAuction::ButtonClose)
      .Field("StartAction", &MGAuction::StartAction)
      .Field("swipeObject", &MGAuction::swipeObject)
      .Field("txtSold", &MGAuction::txtSold)
      .Field("NextLot", &MGAuction::NextLot)
      .Operation("ReloadMG", &MGAuction::ReloadMG)
      .Operation("HideClouds", &MGAuction::HideClouds);
}

void MGAuction::OnStart() {
  const std::vector<engine::Transform*> children = transform().children();
  // The three lists grow in step, so one index means the same button in each. Positions are taken
  // here, before a flight can move a button.
  for (engine::Transform* child : children) {
    mgButtons.emplace_back(&child->object());
    const glm::vec3 p = child->position();
    mgButtonsPos.emplace_back(p.x, p.y);
    prices.push_back(DrawPrice());
  }
  _GameCount = GameCount;
  if (swipeObject) swipeObject->_MGAuction = this;
}

void MGAuction::OnEnable() {
  // Empty on the first enabling: the buttons keep the state the screen's template gives them.
  for (const Ref<SceneObject>& button : mgButtons)
    if (button) button->SetActive(false);
}

void MGAuction::ReloadMG() {
  if (ButtonClose) ButtonClose->SetActive(false);
  // Ends a bidding still under way, so that a second press does not leave two countdowns and two
  // sales running.
  StopAllSequences();
  _GameCount = GameCount;
  // The countdown first: with the automatic sale due in the frame in which the countdown ends,
  // the label is hidden before the sale stops the countdown.
  StartSequence(ShowTimer());
  // StartGame reads no price before its first wait is over, so the prices drawn below are in place
  // by then.
  StartSequence(StartGame());
  for (std::size_t i = 0; i < prices.size(); ++i) {
    prices[i] = DrawPrice();
    SceneObject* button = i < mgButtons.size() ? mgButtons[i].get() : nullptr;
    if (!button) continue;
    // The flight of a tapped button leaves it in the middle of its parent; this puts it back.
    if (i < mgButtonsPos.size())
      button->transform().SetPosition(glm::vec3(mgButtonsPos[i].x, mgButtonsPos[i].y, 0.0f));
    SetPriceLabel(*button, prices[i]);
  }
}

void MGAuction::HideClouds() {
  StopAllSequences();
  for (const Ref<SceneObject>& button : mgButtons)
    if (button) button->SetActive(false);
}

engine::Sequence MGAuction::StartGame() {
  // Keeps the lot on show from changing during the bidding. The carousel accepts swipes again
  // after the sold banner, if a lot is left.
  if (swipeObject) swipeObject->SwipeEnabled = false;
  co_await engine::Wait(kButtonInterval);
  for (std::size_t i = 0; i < mgButtons.size(); ++i) {
    if (SceneObject* button = mgButtons[i].get()) {
      const int32_t value = i < prices.size() ? prices[i] : 0;
      SetPriceLabel(*button, value);
      // The price is handed over before the button becomes active, so a tap cannot sell at the
      // price of an earlier bidding.
      if (auto* sell = button->GetComponent<SellObject>()) sell->price = value;
      button->SetActive(true);
    }
    // Also waits after the last button, leaving time to tap it: nine buttons appear from 0.5 s to
    // 4.5 s and the sale falls due at 5 s, just as the countdown reaches 0.
    co_await engine::Wait(kButtonInterval);
  }

  // Nobody tapped: the lot goes at one of the prices shown.
  HideClouds();
  // HideClouds has just stopped this sequence along with the countdown, so the rest must run
  // through without another co_await.
  if (ButtonClose) ButtonClose->SetActive(true);
  if (StartAction) StartAction->SetActive(true);
  audio::AudioMixer::Play(audio::kSoldClip);
  if (prices.empty()) co_return;  // no bid buttons, nothing to sell at
  const int32_t pick = engine().random().Range(0, static_cast<int32_t>(prices.size()));
  if (swipeObject) swipeObject->ListNextObject(prices[static_cast<std::size_t>(pick)]);
}

engine::Sequence MGAuction::ShowTimer() {
  if (txt) txt->object().SetActive(true);
  TimeSecondGame = kCountdownFrom;
  for (;;) {
    if (txt) txt->text = std::to_string(TimeSecondGame);
    // The label reads 5 down to 1 for a second each; the 0 is written and hidden in the same pass.
    if (TimeSecondGame <= 0) {
      if (txt) txt->object().SetActive(false);
      co_return;
    }
    co_await engine::Wait(kCountdownStep);
    TimeSecondGame -= 1;
  }
}

int32_t MGAuction::DrawPrice() {
  // The upper end is excluded: 100 and 103 give 100, 101 or 102.
  return engine().random().Range(minPrice, MaxPrice);
}

void MGAuction::SetPriceLabel(SceneObject& button, int32_t value) {
  engine::Transform* first = button.transform().GetChild(0);
  if (!first) return;
  if (auto* label = first->object().GetComponent<engine::Text>())
    label->text = std::to_string(value);
}

}  // namespace game::auction
