#pragma once
// In a chase: whether the way to the car runs past a resident, and if so a way round. Every
// resident is taken to run straight at him while he walks a way for a few seconds; a way round
// to a nearby point of the mesh must keep him clearly further from them than the way home.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "app/bot/world_snapshot.h"

namespace engine {
class NavigationWorld;
}

namespace burglar::bot {

class EscapePlanner {
 public:
  // The next corner of a way round, or none while the way to `car` is clear or nothing does
  // better. A chosen way round is kept for a while.
  std::optional<glm::vec3> Next(const engine::NavigationWorld* nav, const WorldSnapshot& world,
                                glm::vec3 car);
  void Forget() { escape_.reset(); }

 private:
  // His position, then the corners to `to`, into `way`.
  void WayTo(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 to,
             std::vector<glm::vec3>& way);
  // How near the residents come to him [Units: world units] while he walks `way`.
  float ClosestChaser(const WorldSnapshot& world, const std::vector<glm::vec3>& way);

  std::optional<glm::vec3> escape_;  // where the way round leads
  double escapeUntil_ = -1.0;
  std::vector<glm::vec3> corners_, way_;
  std::vector<glm::vec3> chasers_;
};

}  // namespace burglar::bot
