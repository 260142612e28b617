/*
 * Carries one steal from the burglar's entry to the taken item. OnTriggerEnter starts steal(),
 * which claims the shared flags in Global, records this loot as stealOwner and waits; when the
 * time is up it releases them and hands over to TakeSmallItem or TakeLargeItem. Every loot shares
 * those flags, so the owner decides whose exit may clear them. OnTriggerExit stops the sequence,
 * which is how a steal is broken off before the item is taken.
 */
#include "game/theft/object_logic.h"

#include <glm/glm.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/object_names.h"
#include "game/core/steal_ended.h"
#include "game/core/tags.h"
#include "game/props/color_animate.h"
#include "game/services/global_events.h"
#include "game/theft/hidden_object_add.h"

namespace game::theft {

using core::Global;
using engine::Ref;
using engine::SceneObject;

namespace {

// Which loot's steal sequence set Global.stealProcessing. A leave event of any other loot must
// not clear the shared flags while that steal goes on.
Ref<ObjectLogic> stealOwner;

bool IsBurglar(const engine::Collider& other) {
  return other.object().CompareTag(core::kPlayerTag);
}

// The burglar model: the first child of the level controller's burglar.
SceneObject* BurglarModel() {
  core::GameLogic* logic = Global::GameLogic.get();
  if (!logic || !logic->Player) return nullptr;
  engine::Transform* model = logic->Player->transform().GetChild(0);
  return model ? &model->object() : nullptr;
}

void SetWhite(SceneObject& obj) {
  if (auto* renderer = obj.GetComponent<engine::Renderer>())
    renderer->material().color = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
}

void RemoveColorAnimate(SceneObject& obj) {
  if (auto* pulse = obj.GetComponent<props::ColorAnimate>()) obj.engine().Destroy(*pulse);
}

}  // namespace

Ref<ObjectLogic> ObjectLogic::StealOwner() {
  return stealOwner;
}

void ObjectLogic::ResetStatics() {
  stealOwner.Reset();
}

void ObjectLogic::Reflect(engine::TypeBuilder<ObjectLogic>& t) {
  t.Field("bar", &ObjectLogic::bar)
      .Field("enter", &ObjectLogic::enter)
      .Field("part", &ObjectLogic::part);
}

void ObjectLogic::OnStart() {
  SceneObject& loot = object();
  // Without a template, bar stays null and the steal runs without a display; each later use checks
  // for that.
  if (SceneObject* templ = Global::bar.get()) {
    SceneObject& clone = engine().Clone(*templ, nullptr);
    clone.SetActive(false);
    clone.transform().SetPosition(loot.transform().position());
    clone.transform().SetLocalEulerAngles(glm::vec3(0.0f));
    bar = &clone;
  }

  // The solid block the burglar bumps into; the loot's own mesh collider is the trigger volume.
  SceneObject& block = engine().CreateObject("Collider");
  // As a child of the loot, the block disappears with a small item and travels with a large one.
  block.transform().SetParent(&loot.transform(), true);
  block.transform().SetPosition(loot.transform().position());
  auto* box = block.AddComponent<engine::BoxCollider>();
  box->size = glm::vec3(1.0f, 1.0f, 1.0f);
  box->isTrigger = false;
}

void ObjectLogic::OnDisable() {
  // Deactivation ends this loot's sequences; a steal it was running no longer owns the flags.
  if (stealOwner == this) stealOwner.Reset();
}

void ObjectLogic::OnTriggerEnter(engine::Collider& other) {
  // The enter flag keeps a repeated entry event from starting a second sequence. An entry made
  // while loaded does not set it, so after a delivery the burglar can steal here on his next
  // entry.
  if (!IsBurglar(other) || enter || Global::gruz) return;
  enter = true;
  StartSequence(steal());
}

void ObjectLogic::OnTriggerExit(engine::Collider& other) {
  if (!IsBurglar(other)) return;
  enter = false;
  // Another loot's steal keeps its flags; this loot's own steal, or one that no live loot owns
  // (flags left from an earlier scene), is cleared.
  ObjectLogic* owner = stealOwner.get();
  if (!owner || owner == this) {
    Global::voryet = false;
    Global::stealProcessing = false;
    stealOwner.Reset();
  }
  if (bar) bar->SetActive(false);
  // With a steal time of 2 s, leaving at 1.9 s ends steal() at its wait, so nothing is taken and
  // no event is raised.
  StopAllSequences();
}

engine::Sequence ObjectLogic::steal() {
  if (Global::stealProcessing) co_return;

  audio::AudioMixer::Play(audio::kOpenBoxClip);
  Global::stealProcessing = true;
  // Set together with stealProcessing, with no wait in between, so that another loot's exit never
  // finds the flag raised by this steal without its owner.
  stealOwner = this;
  if (bar) bar->SetActive(true);

  float t = Global::StealTime;
  const bool large = object().CompareTag(core::kLargeLootTag);
  if (large) {
    // Detached so that the burst stays at the place of the theft when the item moves to the
    // burglar's back.
    if (part) part->transform().SetParent(nullptr, true);
    engine().settings().SetInt(object().name(), 1);
    t = 2.0f * t;
  }

  Global::voryet = true;
  if (SceneObject* model = BurglarModel()) engine().log().Write(model->name());

  if (bar) {
    bar->transform().SetLocalScale(glm::vec3(1.0f, 1.0f, 0.0f));
    bar->SetActive(true);
    // The speed is the reciprocal of the duration: a StealTime of 1.5 gives a large item t = 3 and
    // a speed of about 0.33, so an animation lasting 1 s at normal speed ends with the wait. The
    // steal time must therefore be above zero.
    if (auto* barAnim = bar->GetComponent<engine::AnimationController>())
      barAnim->SetFloat(core::kBarSpeedParam, 1.0f / t);
    if (engine::Transform* first = bar->transform().GetChild(0))
      if (auto* trail = first->object().GetComponent<engine::Trail>()) trail->time = t;
  }
  engine().haptics().Play(engine::HapticPreset::LightImpact);

  co_await engine::Wait(t);

  // Set before StealEnded is raised, so its handlers already see the burglar as loaded.
  if (large) Global::gruz = true;
  audio::AudioMixer::Play(audio::kStolenClip);
  engine().haptics().Play(engine::HapticPreset::Selection);
  Global::voryet = false;
  if (bar) bar->SetActive(false);
  if (part)
    if (auto* burst = part->GetComponent<engine::ParticleEffect>()) burst->Play();
  Quillmoor::Scripts::Utils::GlobalEvents<core::StealEnded>::Call(core::StealEnded{});
  // Released before the item is taken, because taking it deactivates the loot or destroys this
  // behaviour, and the flag must not depend on code that runs after that.
  Global::stealProcessing = false;
  stealOwner.Reset();

  if (large)
    TakeLargeItem();
  else
    TakeSmallItem();
}

void ObjectLogic::TakeSmallItem() {
  SceneObject& loot = object();
  // Deactivated before the list is asked for its next target, since ShowNextObject picks the first
  // active entry and would otherwise choose this one again.
  loot.SetActive(false);
  if (engine::Transform* parent = loot.transform().parent())
    if (auto* list = parent->object().GetComponent<HiddenObjectAdd>()) list->ShowNextObject();
}

void ObjectLogic::TakeLargeItem() {
  SceneObject& loot = object();
  engine::Engine& eng = engine();
  if (eng.activeSceneIndex() <= 1)
    if (core::GameLogic* logic = Global::GameLogic.get())
      if (logic->GetItToTheCar) logic->GetItToTheCar->SetActive(true);

  if (engine::Transform* light = loot.transform().Find(core::kLootLightName))
    eng.Destroy(light->object());
  // Without this behaviour the carried item cannot be stolen again. The steps below use the
  // references taken at the top.
  eng.Destroy(*this);
  RemoveColorAnimate(loot);

  SetWhite(loot);
  for (engine::Transform* child : std::vector<engine::Transform*>(loot.transform().children())) {
    SetWhite(child->object());
    RemoveColorAnimate(child->object());
  }

  if (SceneObject* holder = Global::Player.get()) {
    engine::Transform* model = holder->transform().GetChild(0);
    engine::Transform* mount = model ? model->Find(core::kLargeLootMountName) : nullptr;
    if (mount) {
      // CheckWon finds the carried item as the last active child of this mount, so delivery
      // depends on this parenting. Zeroing the local position and angles then snaps the item onto
      // the mount.
      loot.transform().SetParent(mount, true);
      loot.transform().SetLocalPosition(glm::vec3(0.0f));
      loot.transform().SetLocalEulerAngles(glm::vec3(0.0f));
    }
  }
}

}  // namespace game::theft
