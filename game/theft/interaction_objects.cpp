/*
 * Runs a device that the burglar switches on and an arriving resident switches off. The burglar's
 * entry starts showBar, which sets `enabled` so that further entries start nothing, waits, and
 * then sends the assigned resident here. A collider with the bot tag clears the flag, which lets
 * the next entry start over. The burglar's exit stops the sequence, so the resident is called only
 * if he stays for the whole wait.
 */
#include "game/theft/interaction_objects.h"

#include <glm/glm.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"
#include "game/core/tags.h"
#include "game/residents/npc_controller.h"

namespace game::theft {

using engine::SceneObject;

namespace {
constexpr float kSwitchOnTime = 1.0f;             // [Units: s]
constexpr glm::vec3 kBarRaise{0.0f, 1.0f, 0.0f};  // [Units: units] bar above the device
}  // namespace

void InteractionObjects::Reflect(engine::TypeBuilder<InteractionObjects>& t) {
  t.Field("bot", &InteractionObjects::bot)
      .Field("ChooseIntaractive", &InteractionObjects::ChooseIntaractive)
      .Field("IconsInteractive", &InteractionObjects::IconsInteractive)
      .Field("bar", &InteractionObjects::bar)
      .Field("prefabBar", &InteractionObjects::prefabBar)
      .Field("enabled", &InteractionObjects::enabled)
      .Operation("Init", &InteractionObjects::Init);
}

void InteractionObjects::OnStart() {
  if (SceneObject* templ = prefabBar.get()) {
    SceneObject& clone = engine().Clone(*templ, nullptr);
    clone.SetActive(false);
    // A device at (2, 0, 3) gets its bar at (2, 1, 3).
    clone.transform().SetPosition(transform().position() + kBarRaise);
    clone.transform().SetLocalEulerAngles(glm::vec3(0.0f));
    bar = &clone;
  }
  // Only the renderer goes off; the object stays active, so its trigger and sequences keep
  // working.
  if (auto* renderer = object().GetComponent<engine::Renderer>()) renderer->SetEnabled(false);
  Init();
}

void InteractionObjects::Init() {
  const auto kind = static_cast<int32_t>(ChooseIntaractive);
  // The kind is a plain number underneath and is checked before it becomes an index: a negative
  // one would turn into a huge size_t, and a list of two icons has none for kind 2.
  if (kind < 0 || kind > 2 || static_cast<std::size_t>(kind) >= IconsInteractive.size()) return;
  if (engine::ParticleEffect* icon = IconsInteractive[static_cast<std::size_t>(kind)].get())
    icon->object().SetActive(true);
}

void InteractionObjects::OnTriggerEnter(engine::Collider& other) {
  SceneObject& entering = other.object();
  if (entering.CompareTag(core::kPlayerTag) && !enabled) {
    engine().log().Write("enter interactive object");
    StartSequence(showBar());
  }
  if (entering.CompareTag(core::kBotTag)) {
    enabled = false;
    engine().log().Write("BOT GO TO INTERACTIVE OBJECT");
    audio::AudioMixer::Play(audio::kLuredClip);
    Init();
    // The tagged collider is expected on a child of the resident, so the controller is looked up
    // on its parent.
    if (engine::Transform* resident = entering.transform().parent())
      if (auto* npc = resident->object().GetComponent<residents::NpcController>()) npc->GoToStart();
  }
}

void InteractionObjects::OnTriggerExit(engine::Collider& other) {
  if (!other.object().CompareTag(core::kPlayerTag) || !enabled) return;
  engine().log().Write("exit interactive object");
  if (bar) bar->SetActive(false);
  // Leaving after 0.6 s drops showBar at its wait and nobody is lured; after the full second the
  // lure has already gone out.
  StopAllSequences();
}

engine::Sequence InteractionObjects::showBar() {
  enabled = true;
  if (bar) {
    bar->SetActive(true);
    if (auto* fill = bar->GetComponent<engine::AnimationController>())
      fill->SetFloat(core::kInteractionBarSpeedParam, 1.0f);
  }
  co_await engine::Wait(kSwitchOnTime);

  audio::AudioMixer::Play(audio::kDeviceOnClip);
  if (bot) bot->RunToInteractiveObject(&object());
  for (engine::Transform* child : std::vector<engine::Transform*>(transform().children()))
    child->object().SetActive(false);
}

}  // namespace game::theft
