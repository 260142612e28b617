#pragma once
// Keeping out of the residents' way: who would see or meet him at a point, and holding back
// while the next stretch of his way lies in a resident's view or way.
#include <span>

#include <glm/glm.hpp>

#include "app/bot/world_snapshot.h"
#include "game/residents/resident_sight.h"

namespace burglar::bot {

// The first resident within `near` [Units: world units] of `point` or whose sight, widened by
// `margin`, takes in `point`; null when none.
const ResidentView* Threat(
    const WorldSnapshot& world, glm::vec3 point, float near, float margin,
    game::residents::ResidentSight::Facing facing = game::residents::ResidentSight::Facing::Ahead);

class Caution {
 public:
  void NewLevel() { waitingSince_ = -1.0; }
  // Whether to hold back before walking on along `corners`: the stretch ahead is watched or in
  // a resident's way while he himself is not yet seen. Waiting gives up after a while and tries
  // again a little later.
  bool MustWait(const WorldSnapshot& world, std::span<const glm::vec3> corners, float margin);

 private:
  double waitingSince_ = -1.0;
};

}  // namespace burglar::bot
