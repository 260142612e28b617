/*
 * Moves a resident by giving its navigation agent one destination at a time. A patrol leg is a
 * sequence that waits, sets the destination and advances StateNow; it does not start the next leg
 * itself. A chase stops the waiting legs and raises `run`, after which OnPhysicsStep keeps aiming
 * at the burglar and OnFrame watches the distance. GoAway lowers `run` and starts a patrol leg
 * again.
 */
#include "game/residents/npc_controller.h"

#include <cstddef>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/scene_object.h"
#include "game/audio/audio_mixer.h"
#include "game/audio/sound_clips.h"
#include "game/core/animation_names.h"

namespace game::residents {

namespace {
constexpr float kGiveUpDistance = 7.0f;  // [Units: units]
}  // namespace

void NpcController::Reflect(engine::TypeBuilder<NpcController>& t) {
  t.Field("targetObjects", &NpcController::targetObjects)
      .Field("targetNow", &NpcController::targetNow)
      .Field("time", &NpcController::time)
      .Field("StateNow", &NpcController::StateNow)
      .Field("npc", &NpcController::npc)
      .Field("anim", &NpcController::anim)
      .Field("positionStateNow", &NpcController::positionStateNow)
      .Field("walking", &NpcController::walking)
      .Field("dist", &NpcController::dist)
      .Field("direction", &NpcController::direction)
      .Field("MaxDistance", &NpcController::MaxDistance)
      .Field("layermask", &NpcController::layermask)
      .Field("Player", &NpcController::Player)
      .Field("callDog", &NpcController::callDog)
      .Field("run", &NpcController::run)
      .Operation("GoToNextPosition", &NpcController::GoToNextPosition)
      .Operation("GoToStart", &NpcController::GoToStart)
      .Operation("GoAway", &NpcController::GoAway)
      .Operation("RunAfterPlayer", &NpcController::RunAfterPlayer)
      .Operation("RunAfterPlayerCallDog", &NpcController::RunAfterPlayerCallDog)
      .Operation("RunToInteractiveObject", &NpcController::RunToInteractiveObject);
}

void NpcController::OnStart() {
  npc = object().GetComponent<engine::NavAgent>();
  anim = object().GetComponent<engine::AnimationController>();
  StartSequence(GoTo(StateNow));
}

void NpcController::SetAnimation(bool stay, bool walkingOn, bool running) {
  if (!anim) return;
  anim->SetBool(core::kStayParam, stay);
  anim->SetBool(core::kWalkingParam, walkingOn);
  anim->SetBool(core::kRunParam, running);
}

// The wait is chosen by `state` alone, but the waypoint by `state` plus the offset as it stands
// after the wait: state 1 with positionStateNow 2 waits time[1] and heads for waypoint 3. An early
// return leaves StateNow and the offset unchanged.
engine::Sequence NpcController::GoTo(int32_t state) {
  // A wait or waypoint index the scene does not provide ends the leg without a destination.
  if (state < 0 || static_cast<std::size_t>(state) >= time.size()) co_return;
  co_await engine::Wait(time[static_cast<std::size_t>(state)]);

  const int64_t i = static_cast<int64_t>(positionStateNow) + state;
  if (i < 0 || static_cast<std::size_t>(i) >= targetObjects.size()) co_return;
  engine::SceneObject* waypoint = targetObjects[static_cast<std::size_t>(i)].get();
  if (!waypoint) co_return;
  if (npc) npc->SetDestination(waypoint->transform().position());
  targetNow = waypoint;

  SetAnimation(false, true, false);
  positionStateNow = 0;
  // Lets OnPhysicsStep switch the walking animation on again at the next movement it reads.
  walking = false;
  // Counts on from StateNow, not from `state`. With four waypoints, 2 becomes 3, and 3 becomes 4,
  // which is past the last index and wraps to 0.
  StateNow = StateNow + 1;
  if (StateNow > static_cast<int32_t>(targetObjects.size()) - 1) StateNow = 0;
}

void NpcController::GoToNextPosition() {
  StartSequence(GoTo(StateNow));
}

void NpcController::GoToStart() {
  StartSequence(GoTo(0));
}

void NpcController::GoAway() {
  run = false;
  engine().log().Write("GO AWAY BOT");
  // ResidentMarks reads targetNow to show the lured mark, so a distraction object left here would
  // bring that mark back after the chase.
  targetNow.Reset();
  // Must come before StartSequence, or it would cancel the new leg too; without it, legs already
  // waiting would also run and set their own destinations.
  StopAllSequences();
  StartSequence(GoTo(StateNow));
}

void NpcController::StartChase() {
  StopAllSequences();
  SetAnimation(false, false, true);
  audio::AudioMixer::Play(audio::kScreamClip);
}

void NpcController::RunAfterPlayer() {
  // Drops the flag of an earlier dog alarm, so that the distance limit in OnFrame applies to this
  // chase.
  callDog = false;
  StartChase();
  run = true;
}

void NpcController::RunAfterPlayerCallDog() {
  StartChase();
  callDog = true;
  run = true;
}

void NpcController::RunToInteractiveObject(engine::Ref<engine::SceneObject> GoThisObject) {
  // Stops the waiting legs even when the reference is empty, so such a call still interrupts the
  // patrol. `run` is untouched: during a chase the next physics step aims at the burglar again.
  StopAllSequences();
  if (!GoThisObject) return;
  if (npc) npc->SetDestination(GoThisObject->transform().position());
  targetNow = GoThisObject;
}

void NpcController::GoToDog(glm::vec3 pos) {
  StopAllSequences();
  if (npc) npc->SetDestination(pos);
}

void NpcController::OnFrame() {
  if (!Player) return;
  dist = glm::distance(transform().position(), Player->transform().position());
  if (dist > kGiveUpDistance && run && !callDog) GoAway();
}

void NpcController::OnPhysicsStep() {
  if (run && Player && npc) npc->SetDestination(Player->transform().position());
  // While chasing, the animation set by StartChase stays as it is; the movement check below serves
  // only the patrol and lures.
  if (!npc || run) return;

  // The sum of the components, not the speed: a velocity like (1, 0, -1) reads as standing.
  const glm::vec3 v = npc->velocity();
  const float s = v.x + v.y + v.z;
  if (s == 0.0f) {
    if (anim) {
      anim->SetBool(core::kStayParam, true);
      anim->SetBool(core::kWalkingParam, false);
    }
    walking = false;
  } else if (!walking) {
    if (anim) {
      anim->SetBool(core::kStayParam, false);
      anim->SetBool(core::kWalkingParam, true);
    }
    walking = true;
  }
}

}  // namespace game::residents
