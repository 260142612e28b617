#include "game/theft/check_won.h"

#include <vector>

#include "engine/anim/clip_animation.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/core/tags.h"
#include "game/residents/calm_residents.h"
#include "game/services/my_analytics.h"
#include "game/theft/hidden_object_add.h"

namespace game::theft {

using core::Global;
using engine::SceneObject;

namespace {

constexpr float kHideDelay = 0.12f;      // [Units: s] door opening before the burglar vanishes
constexpr float kDriveOffDelay = 0.15f;  // [Units: s] car starting before the burglar vanishes
constexpr float kWinScreenDelay = 2.0f;  // [Units: s] from then on to the win screen

bool IsBurglar(const engine::Collider& other) {
  return other.object().CompareTag(core::kPlayerTag);
}

// Loot still to be taken; a level without a controller has none left.
int32_t LootLeft() {
  const core::GameLogic* logic = Global::GameLogic.get();
  return logic ? logic->HidenObject : 0;
}

// The large item on the burglar's back: the latest one hung under the model's "UO_parent"
// that has not been put into the car yet (delivered ones stay there, inactive).
SceneObject* CarriedItem() {
  SceneObject* burglar = Global::Player.get();
  if (!burglar) return nullptr;
  engine::Transform* model = burglar->transform().GetChild(0);
  engine::Transform* mount = model ? model->Find(core::kLargeLootMountName) : nullptr;
  if (!mount) return nullptr;
  for (int i = mount->childCount() - 1; i >= 0; --i) {
    SceneObject& item = mount->GetChild(i)->object();
    if (item.activeSelf()) return &item;
  }
  return nullptr;
}

}  // namespace

void CheckWon::Reflect(engine::TypeBuilder<CheckWon>& t) {
  t.Field("ExitCollider", &CheckWon::ExitCollider)
      .Field("car", &CheckWon::car)
      .Field("count", &CheckWon::count)
      .Field("arrow", &CheckWon::arrow)
      .Field("hoADD", &CheckWon::hoADD)
      .Field("PlayerControllerCanvas", &CheckWon::PlayerControllerCanvas)
      .Operation("Chek", &CheckWon::Chek);
}

void CheckWon::OnCreate() {
  if (SceneObject* found = engine().FindObject(core::kArrowName)) arrow = found;
}

void CheckWon::OnStart() {
  engine::Engine& eng = engine();
  PlayerControllerCanvas = eng.FindObject(core::kControlsCanvasName);
  SceneObject* list = eng.FindObject(core::kLootListName);
  hoADD = list ? list->GetComponent<HiddenObjectAdd>() : nullptr;
  car = eng.FindObject(core::kCarName);
  ExitCollider = true;
}

void CheckWon::OnTriggerEnter(engine::Collider& other) {
  if (!IsBurglar(other)) return;
  if (arrow) arrow->SetActive(false);
  if (count != 0) return;
  count = 1;
  if (ExitCollider) Chek();
}

void CheckWon::OnTriggerExit(engine::Collider& other) {
  if (!IsBurglar(other) || count != 1) return;
  ExitCollider = true;
  if (SceneObject* trail = engine().FindObject(core::kPlayerTrailName))
    if (auto* effect = trail->GetComponent<engine::ParticleEffect>()) effect->Stop();
  if (engine().activeSceneIndex() == 1 && arrow && LootLeft() != 0) arrow->SetActive(true);
  count -= 1;
}

void CheckWon::Chek() {
  if (Global::gruz) {
    DeliverCarriedItem();
    if (LootLeft() == 0) StartSequence(ShowWon());
    return;
  }
  if (LootLeft() != 0) {
    StartSequence(goToCar());
  } else {
    StartSequence(ShowWon());
  }
}

void CheckWon::DeliverCarriedItem() {
  SceneObject* item = CarriedItem();
  if (item) item->SetActive(false);
  Global::gruz = false;
  if (item && car)
    if (engine::Transform* twin = car->transform().Find(item->name()))
      twin->object().SetActive(true);
  if (SceneObject* prompt = engine().FindObject(core::kCarPromptName)) prompt->SetActive(false);
  if (hoADD) hoADD->ShowNextObject();
}

void CheckWon::PlayCarClip(const char* clip) {
  if (!car) return;
  if (auto* anim = car->GetComponent<engine::ClipAnimation>()) anim->Play(clip);
}

engine::Sequence CheckWon::goToCar() {
  PlayCarClip(core::kCarDoorOpenClip);
  audio::AudioMixer::Play(audio::kCarDoorClip);
  co_await engine::Wait(kHideDelay);

  // A burglar caught while the door opened stays out: hiding him would end the losing sequence
  // that runs on him and leave the level waiting for ever on a burglar who cannot move.
  if (core::GameLogic* logic = Global::GameLogic.get())
    if (logic->Player && !Global::LevelLose) logic->Player->SetActive(false);
  ExitCollider = false;
  residents::CalmResidents(engine());
}

engine::Sequence CheckWon::ShowWon() {
  if (PlayerControllerCanvas) PlayerControllerCanvas->SetActive(false);
  PlayCarClip(core::kCarDriveOffClip);
  audio::AudioMixer::Play(audio::kCarDriveOffClip);
  if (arrow) arrow->SetActive(false);
  co_await engine::Wait(kDriveOffDelay);

  if (Global::Player) Global::Player->SetActive(false);
  engine().log().Write("won");
  engine().haptics().Play(engine::HapticPreset::Success);
  co_await engine::Wait(kWinScreenDelay);

  audio::AudioMixer::Play(audio::kWinClip);
  if (core::GameLogic* logic = Global::GameLogic.get())
    if (logic->interface_won) logic->interface_won->SetActive(true);
  Quillmoor::Scripts::MyAnalytics::MyAnalytics::LevelWin(0);
}

}  // namespace game::theft
