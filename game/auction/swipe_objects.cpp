#include "game/auction/swipe_objects.h"

#include <string>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/auction/mg_auction.h"
#include "game/core/animation_names.h"
#include "game/core/global.h"

namespace game::auction {

using engine::Ref;
using engine::SceneObject;

namespace {

constexpr float kFirstShowDelay = 0.2f;   // [Units: s] after enabling, the lots are chosen by then
constexpr float kSoldBannerTime = 3.0f;   // [Units: s] the "SOLD FOR" banner stays up
constexpr float kStartButtonHide = 0.1f;  // [Units: s] after a sale the start button goes
constexpr int32_t kStolenUnsold = 1;      // stored value of a lot on offer
constexpr int32_t kSold = 0;

}  // namespace

void SwipeObjects::Reflect(engine::TypeBuilder<SwipeObjects>& t) {
  t.Field("myCanvas", &SwipeObjects::myCanvas)
      .Field("objectList", &SwipeObjects::objectList)
      .Field("StartMousePos", &SwipeObjects::StartMousePos)
      .Field("EndMousePos", &SwipeObjects::EndMousePos)
      .Field("objects", &SwipeObjects::objects)
      .Field("objectNum", &SwipeObjects::objectNum)
      .Field("ObjectName", &SwipeObjects::ObjectName)
      .Field("txtItem", &SwipeObjects::txtItem)
      .Field("StartActionButton", &SwipeObjects::StartActionButton)
      .Field("txtSold", &SwipeObjects::txtSold)
      .Field("_MGAuction", &SwipeObjects::_MGAuction)
      .Field("SwipeEnabled", &SwipeObjects::SwipeEnabled)
      .Field("butClose", &SwipeObjects::butClose)
      .Operation("ListNextObject", &SwipeObjects::ListNextObject);
}

void SwipeObjects::OnStart() {
  const engine::StoredSettings& settings = engine().settings();
  const std::vector<engine::Transform*> lots = transform().children();
  for (engine::Transform* child : lots) {
    SceneObject& lot = child->object();
    if (settings.GetInt(lot.name()) != kStolenUnsold) lot.SetActive(false);
    if (lot.activeSelf()) objects.emplace_back(&lot);
  }
}

void SwipeObjects::OnEnable() {
  StartSequence(onEnable());
}

engine::Sequence SwipeObjects::onEnable() {
  co_await engine::Wait(kFirstShowDelay);
  if (!objects.empty() && objects.front() && objects.front()->activeSelf())
    objectList = objects.front();
  if (objects.empty()) {
    if (txtItem) txtItem->SetActive(true);
    if (StartActionButton) StartActionButton->SetActive(false);
    co_return;
  }
  MoveLotsToCentre();
  if (SceneObject* first = objects.front().get()) ShowLot(*first);
}

void SwipeObjects::OnFrame() {
  engine::Input* input = engine().Get<engine::Input>();
  engine::Canvas* canvas = myCanvas.get();
  // Nothing to browse, bidding under way, or no lot on show yet (or any more).
  if (objects.empty() || !SwipeEnabled || !LotOnShow() || !input || !canvas) {
    pressTracked_ = false;
    return;
  }
  glm::vec2 p;
  if (!canvas->ScreenToCanvasLocal(input->pointerPosition(), p)) return;

  if (input->GetPointerDown()) {
    StartMousePos = p;
    pressTracked_ = true;
  }
  if (!pressTracked_) return;
  if (input->GetPointer()) {
    // The lot follows the finger sideways, level with the canvas's origin.
    objectList->transform().SetPosition(
        canvas->transform().TransformPoint(glm::vec3(p.x - StartMousePos.x, 0.0f, 0.0f)));
  }
  if (!input->GetPointerUp()) return;
  pressTracked_ = false;
  EndMousePos = p;

  const int32_t count = static_cast<int32_t>(objects.size());
  if (objectNum < 0 || objectNum >= count) objectNum = 0;
  if (StartMousePos.x > EndMousePos.x) {
    engine().log().Write("GO LEFT");
    SetShow(objects[objectNum].get(), false);
    objectNum += 1;
    if (objectNum >= count) objectNum = 0;
  } else if (StartMousePos.x < EndMousePos.x) {
    engine().log().Write("GO RiGHT");
    SetShow(objects[objectNum].get(), false);
    objectNum -= 1;
    if (objectNum < 0) objectNum = count - 1;
  } else {
    return;
  }
  if (SceneObject* lot = objects[objectNum].get()) ShowLot(*lot);
  objectList = objects[objectNum];
}

void SwipeObjects::ListNextObject(int32_t price) {
  // A sale needs a lot on show: none during the first moments, on an empty screen, or while the
  // banner of the previous sale is up.
  if (!LotOnShow()) return;
  StartSequence(nextItem(price));
}

engine::Sequence SwipeObjects::nextItem(int32_t price) {
  // The sale is stored at once: closing the screen or leaving the level while the banner is up
  // must not put the lot on offer again.
  if (objectList) engine().settings().SetInt(objectList->name(), kSold);

  Ref<SceneObject> banner;
  if (txtSold)
    if (engine::Transform* parent = txtSold->transform().parent()) banner = &parent->object();
  Ref<engine::Button> bannerButton;
  if (banner) {
    banner->SetActive(true);
    bannerButton = banner->GetComponent<engine::Button>();
  }
  if (txtSold)
    if (auto* label = txtSold->GetComponent<engine::Text>())
      label->text = "SOLD FOR: " + std::to_string(price);
  if (bannerButton) bannerButton->SetEnabled(false);
  StartSequence(StartActionButtonHide());
  objectNum += 1;
  if (objectList) objectList->SetActive(false);

  co_await engine::Wait(kSoldBannerTime);

  if (banner) banner->SetActive(false);
  objects.clear();
  const std::vector<engine::Transform*> lots = transform().children();
  for (engine::Transform* child : lots)
    if (child->object().activeSelf()) objects.emplace_back(&child->object());

  if (!objects.empty()) {
    MoveLotsToCentre();
    // Past the end wraps to the first lot; a negative index (scene data) too, never read.
    if (objectNum < 0 || objectNum >= static_cast<int32_t>(objects.size())) objectNum = 0;
    if (SceneObject* lot = objects[objectNum].get()) ShowLot(*lot);
    objectList = objects[objectNum];
    if (StartActionButton) StartActionButton->SetActive(true);
    SwipeEnabled = true;
  } else {
    if (txtItem) txtItem->SetActive(true);
    if (StartActionButton) StartActionButton->SetActive(false);
  }
  if (butClose) butClose->SetActive(true);
  if (bannerButton) bannerButton->SetEnabled(true);
}

engine::Sequence SwipeObjects::StartActionButtonHide() {
  co_await engine::Wait(kStartButtonHide);
  if (StartActionButton) StartActionButton->SetActive(false);
}

glm::vec3 SwipeObjects::ScreenCentre() const {
  const glm::vec2 screen = engine().screenSize();
  return glm::vec3(static_cast<float>(static_cast<int>(screen.x) / 2),
                   static_cast<float>(static_cast<int>(screen.y) / 2), 0.0f);
}

void SwipeObjects::MoveLotsToCentre() {
  const glm::vec3 centre = ScreenCentre();
  for (const Ref<SceneObject>& lot : objects)
    if (lot) lot->transform().SetPosition(centre);
}

void SwipeObjects::ShowLot(SceneObject& lot) {
  lot.transform().SetPosition(ScreenCentre());
  lot.SetActive(true);
  ObjectName = lot.name();
  core::Global::UO_name = lot.name();
  SetShow(&lot, true);
}

void SwipeObjects::SetShow(SceneObject* lot, bool show) {
  if (!lot) return;
  if (auto* anim = lot->GetComponent<engine::AnimationController>())
    anim->SetBool(core::kShowParam, show);
}

bool SwipeObjects::LotOnShow() const {
  return objectList && objectList->activeSelf();
}

}  // namespace game::auction
