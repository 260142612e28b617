/*
 * Judges whether he can run for the car without being caught and, if not, looks for a way round.
 * Next compares routes by foreseeing the chase along each one. A chosen spot persists between
 * calls in escape_, while way_, corners_ and chasers_ are scratch that each use overwrites.
 */
#include "app/bot/escape.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "app/bot/route.h"
#include "engine/nav/navigation_world.h"

namespace burglar::bot {

namespace {

constexpr double kFleeAhead = 3.0;      // [Units: s] of a flight foreseen
constexpr double kForesightStep = 0.1;  // [Units: s]
constexpr float kFleeClear = 2.2f;      // [Units: world units] kept from every resident in flight
constexpr float kFleeBetter = 0.25f;    // [Units: world units] a way round must keep further off
constexpr int kFleeDirections = 12;     // directions looked in for a way round
constexpr double kEscapeKeep = 1.0;     // [Units: s] a chosen way round is kept

}  // namespace

void EscapePlanner::WayTo(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 to,
                          std::vector<glm::vec3>& way) {
  FindCorners(nav, at, to, corners_);
  // His own position goes first, so way[1] is the first corner to head for.
  way.clear();
  way.push_back(at);
  way.insert(way.end(), corners_.begin(), corners_.end());
}

// Moves every chaser straight at him in 0.1 s steps, ignoring walls; a pace of 2 covers 0.2 units
// per step. With no residents the result stays 1e9, which counts as clear.
float EscapePlanner::ClosestChaser(const WorldSnapshot& world, const std::vector<glm::vec3>& way) {
  chasers_.clear();
  for (const ResidentView& r : world.residents) chasers_.push_back(r.position);
  float closest = 1e9f;
  for (double t = 0.0; t <= kFleeAhead; t += kForesightStep) {
    const glm::vec3 me = Along(way, world.walkingSpeed * static_cast<float>(t));
    for (std::size_t i = 0; i < chasers_.size(); ++i) {
      const float d = Flat(chasers_[i], me);
      closest = std::min(closest, d);
      if (d > 1e-3f)
        chasers_[i] +=
            (me - chasers_[i]) *
            std::min(1.0f, world.residents[i].pace * static_cast<float>(kForesightStep) / d);
    }
  }
  return closest;
}

std::optional<glm::vec3> EscapePlanner::Next(const engine::NavigationWorld* nav,
                                             const WorldSnapshot& world, glm::vec3 car) {
  if (!nav) return std::nullopt;
  const glm::vec3 at = world.at;
  const double now = world.now;
  WayTo(nav, at, car, way_);
  const float home = ClosestChaser(world, way_);
  if (home > kFleeClear) {
    escape_.reset();
    return std::nullopt;
  }
  // Holding on to the spot keeps him from changing direction at every call.
  if (escape_ && now < escapeUntil_ && Flat(at, *escape_) > kCornerReached) {
    WayTo(nav, at, *escape_, way_);
    return way_[1];
  }
  escape_.reset();
  float best = home;
  for (float reach : {4.0f, 7.0f}) {
    for (int i = 0; i < kFleeDirections; ++i) {
      const float angle =
          2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(kFleeDirections);
      const std::optional<glm::vec3> spot =
          nav->SamplePosition(at + reach * glm::vec3(std::sin(angle), 0.0f, std::cos(angle)), 1.0f);
      if (!spot) continue;
      WayTo(nav, at, *spot, way_);
      // Rejects spots reached only by a long detour: one 4 units off may cost at most 8 of
      // walking.
      if (PathLength(at, std::span<const glm::vec3>(way_).subspan(1)) > 2.0f * reach) continue;
      const float closest = ClosestChaser(world, way_);
      // Each accepted spot raises the bar: from 1.0 the next needs over 1.25.
      if (closest > best + kFleeBetter) {
        best = closest;
        escape_ = *spot;
      }
    }
  }
  escapeUntil_ = now + kEscapeKeep;
  if (!escape_) return std::nullopt;
  // way_ still holds the last candidate tried, so the chosen route is found again.
  WayTo(nav, at, *escape_, way_);
  return way_[1];
}

}  // namespace burglar::bot
