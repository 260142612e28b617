#include "game/residents/npc_dog.h"

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "game/core/animation_names.h"
#include "game/core/tags.h"
#include "game/residents/npc_controller.h"

namespace game::residents {

namespace {
constexpr float kAwayDistance = 3.0f;  // [Units: units]
constexpr float kHomeDistance = 1.0f;  // [Units: units]
// Where the dog stops beside the burglar.
constexpr glm::vec3 kBesideBurglar{1.5f, 1.5f, 0.0f};
}  // namespace

void NpcDog::Reflect(engine::TypeBuilder<NpcDog>& t) {
  t.Field("agent", &NpcDog::agent)
      .Field("run", &NpcDog::run)
      .Field("bots", &NpcDog::bots)
      .Field("startPos", &NpcDog::startPos)
      .Field("first", &NpcDog::first)
      .Field("dist", &NpcDog::dist)
      .Field("player", &NpcDog::player)
      .Field("movedAway", &NpcDog::movedAway);
}

void NpcDog::OnStart() {
  startPos = transform().position();
  bots.clear();
  for (NpcController* resident : engine().FindAll<NpcController>()) bots.emplace_back(resident);
  agent = object().GetComponent<engine::NavAgent>();
  anim_ = object().GetComponent<engine::AnimationController>();
}

void NpcDog::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag(core::kPlayerTag)) return;
  if (agent) agent->SetDestination(other.transform().position());
  player = &other.object();
  run = true;
  if (auto* effect = object().GetComponent<engine::ParticleEffect>()) effect->Stop();
}

void NpcDog::SetAnimation(const char* name, bool value) {
  if (anim_) anim_->SetBool(name, value);
}

void NpcDog::OnFrame() {
  dist = glm::distance(startPos, transform().position());
  if (dist > kAwayDistance) movedAway = true;

  // x plus the vertical y of the desired velocity; motion along z alone reads as none. Read
  // before this frame sets a destination: the agent answers a new destination at once, and the
  // sum is meant to be what the agent asked for at its last update.
  float s = 0.0f;
  if (agent) {
    const glm::vec3 desired = agent->desiredVelocity();
    s = desired.x + desired.y;
  }

  if (!run || first) {
    if (dist > kAwayDistance && agent) agent->SetDestination(startPos);
    if (s > 1.0f || s < 0.0f) {
      SetAnimation(core::kRunParam, true);
      SetAnimation(core::kSleepParam, false);
      SetAnimation(core::kBarkParam, false);
    }
    if (s == 0.0f) {
      SetAnimation(core::kRunParam, false);
      SetAnimation(core::kSleepParam, true);
      SetAnimation(core::kBarkParam, false);
    }
  } else {
    if (player && agent) agent->SetDestination(player->transform().position() - kBesideBurglar);
    if (s > 1.0f || s < 0.0f) {
      SetAnimation(core::kRunParam, true);
      SetAnimation(core::kBarkParam, false);
    }
    if (s == 0.0f) {
      SetAnimation(core::kRunParam, false);
      SetAnimation(core::kBarkParam, true);
      // Copy: a resident's reaction must not change the list being walked.
      const std::vector<engine::Ref<NpcController>> called = bots;
      for (const auto& resident : called)
        if (resident) resident->RunAfterPlayerCallDog();
      first = true;
    }
    if (player) transform().LookAt(player->transform().position());
  }

  if (dist < kHomeDistance && movedAway) {
    first = false;
    movedAway = false;
    run = false;
  }
}

}  // namespace game::residents
