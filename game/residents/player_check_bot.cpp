/*
 * Handles the burglar being caught, and points the way to the car once the loot is gone.
 * OnTriggerEnter accepts a resident's collider, halts its animation and starts ShowLosing, which
 * waits, reports the result and opens the losing screen. `first` blocks further catches in the
 * meantime, and Global::LevelLose tells other code that the level is being lost. OnFrame works
 * apart from this, from the loot count and the references gathered in OnCreate.
 */
#include "game/residents/player_check_bot.h"

#include <cstdint>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/platform/haptics.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/core/progress.h"
#include "game/core/tags.h"
#include "game/residents/npc_controller.h"
#include "game/services/my_analytics.h"

namespace game::residents {

using core::Global;
using engine::SceneObject;

namespace {
constexpr float kLosingScreenDelay = 2.0f;  // [Units: s]
}  // namespace

void PlayerCheckBot::Reflect(engine::TypeBuilder<PlayerCheckBot>& t) {
  t.Field("arrow", &PlayerCheckBot::arrow)
      .Field("Finish", &PlayerCheckBot::Finish)
      .Field("first", &PlayerCheckBot::first)
      .Field("ShowArrow", &PlayerCheckBot::ShowArrow);
}

void PlayerCheckBot::OnCreate() {
  if (SceneObject* found = engine().FindObject(core::kArrowName)) arrow = found;
  // Without a parent, the arrow no longer moves or turns with the object it was under.
  if (arrow) arrow->transform().SetParent(nullptr, true);
  if (SceneObject* car = engine().FindObject(core::kCarName))
    if (engine::Transform* volume = car->transform().Find(core::kCarVolumeName))
      Finish = &volume->object();
}

void PlayerCheckBot::OnTriggerEnter(engine::Collider& other) {
  SceneObject& collider = other.object();
  if (!collider.CompareTag(core::kBotTag) || first) return;

  // This resident's collider triggers nothing more in the level.
  collider.SetTag(core::kUntagged);
  // The tagged collider sits on a child, so the resident's own components are looked up on its
  // parent.
  if (engine::Transform* parent = collider.transform().parent()) {
    SceneObject& resident = parent->object();
    if (auto* npc = resident.GetComponent<NpcController>()) npc->targetNow = &object();
    if (auto* anim = resident.GetComponent<engine::AnimationController>()) {
      anim->SetBool(core::kStayParam, true);
      anim->SetBool(core::kRunParam, false);
      anim->SetBool(core::kWalkingParam, false);
    }
  }

  // The preset alone: with haptics switched off nothing is felt.
  engine().haptics().Play(engine::HapticPreset::Failure);
  first = true;
  if (!Global::LevelLose) StartSequence(ShowLosing());
}

engine::Sequence PlayerCheckBot::ShowLosing() {
  // Stays true across the wait; ResidentSight checks it and starts no new chase in that time.
  Global::LevelLose = true;
  audio::AudioMixer::Play(audio::kCaughtClip);
  co_await engine::Wait(kLosingScreenDelay);

  audio::AudioMixer::Play(audio::kLoseClip);
  // Looked up after the wait. If it is empty by then, the report and the screen are skipped, but
  // both flags below are still cleared.
  if (core::GameLogic* logic = Global::GameLogic.get()) {
    const int32_t total = logic->_HidenObject;
    const float share = core::ProgressShare(total, logic->HidenObject);
    core::LogProgressShare(engine().log(), share);
    Quillmoor::Scripts::MyAnalytics::MyAnalytics::LevelFailed(core::ProgressPercent(share), total);
    if (logic->interface_losing) logic->interface_losing->SetActive(true);
  }
  Global::LevelLose = false;
  first = false;
}

void PlayerCheckBot::OnFrame() {
  const core::GameLogic* logic = Global::GameLogic.get();
  if (!logic || logic->HidenObject != 0 || !Finish || !arrow) return;
  // ShowArrow works as a latch: the arrow is switched on at most on the first pass, so one hidden
  // later stays hidden, though it is still turned toward the car.
  if (!arrow->activeSelf() && !ShowArrow) arrow->SetActive(true);
  ShowArrow = true;
  arrow->transform().LookAt(Finish->transform().position());
}

}  // namespace game::residents
