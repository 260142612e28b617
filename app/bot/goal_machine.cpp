#include "app/bot/goal_machine.h"

#include "app/box_volume.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/collider.h"
#include "game/theft/check_won.h"
#include "game/theft/interaction_objects.h"

namespace burglar::bot {

namespace {

constexpr float kSightMargin = 1.0f;    // [Units: world units] kept beyond a resident's view
constexpr float kCarefulMargin = 1.5f;  // [Units: world units] more on every other try
constexpr double kDeviceTime = 2.5;     // [Units: s] spent switching a device on at most
constexpr double kDeviceWalk = 8.0;     // [Units: s] of walking to a device at most
constexpr float kAtDevice = 0.3f;       // [Units: world units] standing in it while the bar fills
constexpr float kTooClose = 2.5f;   // [Units: world units] a resident this near: no place to wait
constexpr double kLeastHide = 1.5;  // [Units: s] in the car at least
constexpr float kHideUntilAway = 6.0f;  // [Units: world units] residents kept off the car
constexpr double kMostHide = 6.0;       // [Units: s] in the car at most
constexpr float kHideClose = 3.5f;      // [Units: world units] a resident this near keeps him in
constexpr double kLongestHide = 40.0;   // [Units: s] in the car at most while one is that near
constexpr float kStealAbort = 3.5f;     // [Units: world units] a resident this near ends a steal
constexpr float kStill = 0.1f;          // [Units: world units/s] a resident slower than this stands
constexpr double kFleeTime = 2.0;       // [Units: s] of making for the car after leaving a steal
constexpr double kStealCommit = 1.5;    // steal times after which a steal is seen through
constexpr double kStealStale = 4.0;     // steal times after which a steal is taken as over
constexpr double kDoorPatience = 1.0;   // [Units: s] at the car before stepping out and back
constexpr double kBackOffTime = 1.2;    // [Units: s]
constexpr float kDoorMargin = 0.5f;     // [Units: world units] his radius and a little more
constexpr float kDoorReach = 2.0f;      // [Units: world units] near a door volume of no box

}  // namespace

std::string_view GoalName(Goal goal) {
  switch (goal) {
    case Goal::Idle:
      return "idle";
    case Goal::Menu:
      return "menu";
    case Goal::Auction:
      return "auction";
    case Goal::Steal:
      return "steal";
    case Goal::Device:
      return "device";
    case Goal::Carry:
      return "carry";
    case Goal::Deliver:
      return "deliver";
    case Goal::Flee:
      return "flee";
    case Goal::Hide:
      return "hide";
  }
  return "?";
}

void GoalMachine::NewLevel(int attempt, double now) {
  goal_ = Goal::Idle;
  since_ = now;
  // Every other try after a catch keeps further from the residents' views.
  sightMargin_ = kSightMargin + (attempt % 2 == 1 ? kCarefulMargin : 0.0f);
  route_.Forget();
  caution_.NewLevel();
  loot_.NewLevel(attempt);
  escape_.Forget();
  lootTarget_.reset();
  device_ = nullptr;
  stealSince_ = -1.0;
  fleeUntil_ = -1.0;
  hiddenSince_ = -1.0;
  atDoorSince_ = -1.0;
  backOffUntil_ = -1.0;
}

void GoalMachine::Enter(Goal goal, double now) {
  if (goal == goal_) return;
  goal_ = goal;
  since_ = now;
  route_.Forget();
}

Steer GoalMachine::Update(engine::Engine& engine, const WorldSnapshot& world) {
  const double now = world.now;
  if (!world.level) {
    Enter(Goal::Idle, now);
    return {};
  }
  if (world.auction) {
    Enter(Goal::Auction, now);
    return {};
  }
  if (world.wonShown || world.lostShown) {
    Enter(Goal::Menu, now);
    return {};
  }
  if (!world.playing) {
    Enter(Goal::Idle, now);
    return {};
  }
  if (StealGoesOn(world)) {
    Enter(Goal::Steal, now);
    return {Steer::Kind::Stand};
  }
  if (!world.hidden) {
    hiddenSince_ = -1.0;
  } else {
    if (hiddenSince_ < 0) hiddenSince_ = now;
    if (StaysHidden(world)) {
      Enter(Goal::Hide, now);
      return {};
    }
  }
  const glm::vec3 at = world.at;
  if (StuckAtTheDoor(world)) {
    if (const auto* door = world.door) return Away(at, door->transform().position());
  }

  const auto* nav = engine.Get<engine::NavigationWorld>();
  Enter(Choose(engine, world), now);
  switch (goal_) {
    case Goal::Flee: {
      if (!world.car) return {};
      Steer steer;
      if (world.chased) {
        // Still standing at the car where he dropped his load: the door opens only to one who
        // comes up to it, so he steps back out first.
        if (world.door && world.door->count == 1 && !world.carrying && InDoorVolume(world))
          steer = Away(at, *world.car);
        else if (const std::optional<glm::vec3> corner = escape_.Next(nav, world, *world.car))
          steer = {Steer::Kind::Walk, *corner};
        else
          steer = WalkTo(nav, world, *world.car, false);
      } else {
        steer = WalkTo(nav, world, *world.car, false);
      }
      steer.boost = world.chased && world.boostReady;
      return steer;
    }
    case Goal::Device: {
      const glm::vec3 device = device_->transform().position();
      if (Flat(at, device) < kAtDevice) return {Steer::Kind::Stand};
      return WalkTo(nav, world, device, true);
    }
    case Goal::Steal:
      return WalkTo(nav, world, *lootTarget_, true);
    case Goal::Carry:
    case Goal::Deliver:
      if (!world.car) return {};
      return WalkTo(nav, world, *world.car, true);
    default:
      return {};
  }
}

Goal GoalMachine::Choose(engine::Engine& engine, const WorldSnapshot& world) {
  const double now = world.now;
  // Hiding in the car ends every chase.
  if (world.chased || now < fleeUntil_) {
    device_ = nullptr;
    return Goal::Flee;
  }
  if (goal_ == Goal::Device && device_ && !device_->enabled &&
      now - since_ < kDeviceTime + kDeviceWalk)
    return Goal::Device;
  device_ = nullptr;
  if (!world.carrying) {
    const auto* nav = engine.Get<engine::NavigationWorld>();
    const LootChoice choice = loot_.Choose(engine, nav, world, sightMargin_);
    if (choice.lure) {
      device_ = choice.lure;
      return Goal::Device;
    }
    if (choice.item) {
      lootTarget_ = choice.item;
      return Goal::Steal;
    }
  }
  return world.carrying ? Goal::Carry : Goal::Deliver;
}

// A steal runs while he stands still: he keeps off the joystick, unless a resident comes up or
// gives chase early in it, when he lets the item be and makes for the car (a fresh drag ends the
// steal). Past that point he stays to finish it. A steal cut short by a scene load leaves its
// flag up until the next drag: past a few steal times he stops waiting for it and walks on.
bool GoalMachine::StealGoesOn(const WorldSnapshot& world) {
  const double now = world.now;
  if (!world.stealing) {
    stealSince_ = -1.0;
    return false;
  }
  if (stealSince_ < 0) stealSince_ = now;
  const double steal = now - stealSince_;
  if (steal > kStealStale * world.stealTime) return false;
  const bool danger = world.chased || world.NearestResident(world.at) < kStealAbort;
  if (!danger || steal > kStealCommit * world.stealTime) return true;
  fleeUntil_ = now + kFleeTime;
  return false;
}

// In the car he stays until the residents are well away: one standing at the car would have him
// the moment he stepped out.
bool GoalMachine::StaysHidden(const WorldSnapshot& world) const {
  const double hidden = world.now - hiddenSince_;
  const float nearest = world.NearestResident(world.at);
  return hidden < kLeastHide || (nearest < kHideUntilAway && hidden < kMostHide) ||
         (nearest < kHideClose && hidden < kLongestHide);
}

// Whether he should step out of the car's volume and come back in. Only while he stands in it
// with a load or the last item taken and nothing happens: a door that last saw him go in while
// he hid still counts him after he comes out elsewhere, and walking in and out again is what
// clears that.
bool GoalMachine::StuckAtTheDoor(const WorldSnapshot& world) {
  const double now = world.now;
  const bool waiting = world.door && world.door->count == 1 &&
                       (world.carrying || world.lootLeft <= 0) && InDoorVolume(world);
  if (!waiting) {
    atDoorSince_ = -1.0;
    return now < backOffUntil_;
  }
  if (atDoorSince_ < 0) atDoorSince_ = now;
  if (now - atDoorSince_ > kDoorPatience && now >= backOffUntil_) {
    backOffUntil_ = now + kBackOffTime;
    atDoorSince_ = -1.0;
  }
  return now < backOffUntil_;
}

// Whether his body overlaps the car's door volume (with room for his radius).
bool GoalMachine::InDoorVolume(const WorldSnapshot& world) const {
  const auto* door = world.door;
  if (!door) return false;
  if (!door->object().GetComponent<engine::BoxCollider>())
    return Flat(world.at, door->transform().position()) < kDoorReach;
  // The margin is in the volume's own units, which are world units: no level scales it.
  return InsideBoxVolume(door->object(), world.at, kDoorMargin, true);
}

// Along the way to `goal`; a careful walk holds back while the next stretch is watched, and
// where he stands is no place to wait when a resident is about to walk into him.
Steer GoalMachine::WalkTo(const engine::NavigationWorld* nav, const WorldSnapshot& world,
                          glm::vec3 goal, bool careful) {
  const std::span<const glm::vec3> corners = route_.To(nav, world.at, goal, world.now);
  if (careful && caution_.MustWait(world, corners, sightMargin_)) {
    if (world.car && Threat(world, world.at, kTooClose, sightMargin_)) {
      FindCorners(nav, world.at, *world.car, corners_);
      return {Steer::Kind::Walk, corners_.front()};
    }
    return {Steer::Kind::Stand};
  }
  return {Steer::Kind::Walk, corners.front()};
}

Steer GoalMachine::Away(glm::vec3 at, glm::vec3 from) {
  const glm::vec3 away = at - from;
  return {Steer::Kind::Walk,
          at + glm::normalize(glm::vec3(away.x, 0.0f, away.z) + glm::vec3(1e-3f, 0.0f, 0.0f))};
}

}  // namespace burglar::bot
