#include "app/bot/caution.h"

#include <algorithm>

namespace burglar::bot {

namespace {

constexpr float kLookAhead = 1.5f;    // [Units: world units] of his way checked before walking it
constexpr float kWayDistance = 3.0f;  // [Units: world units] a resident this near is in the way
constexpr double kMostWait = 6.0;     // [Units: s] of waiting for one resident to look away
constexpr double kWaitAgain = 1.5;    // [Units: s] of walking on before waiting again

}  // namespace

const ResidentView* Threat(const WorldSnapshot& world, glm::vec3 point, float near, float margin,
                           game::residents::ResidentSight::Facing facing) {
  for (const ResidentView& r : world.residents)
    if (Flat(r.position, point) < near || (r.sight && r.sight->Sees(point, margin, facing)))
      return &r;
  return nullptr;
}

bool Caution::MustWait(const WorldSnapshot& world, std::span<const glm::vec3> corners,
                       float margin) {
  if (corners.empty()) return false;
  const glm::vec3 at = world.at;
  const glm::vec3 next = corners.front();
  const glm::vec3 ahead = at + glm::normalize(next - at + glm::vec3(1e-4f)) *
                                   std::min(kLookAhead, glm::distance(next, at));
  // Seen already: waiting helps nothing.
  for (const ResidentView& r : world.residents)
    if (r.sight && r.sight->seen) return false;
  if (!Threat(world, ahead, kWayDistance, margin)) {
    waitingSince_ = -1.0;
    return false;
  }
  const double now = world.now;
  if (waitingSince_ < 0) waitingSince_ = now;
  if (now - waitingSince_ > kMostWait) {
    if (now - waitingSince_ > kMostWait + kWaitAgain) waitingSince_ = now;
    return false;
  }
  return true;
}

}  // namespace burglar::bot
