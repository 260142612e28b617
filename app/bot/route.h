#pragma once
// Ways over the navigation mesh. A Route keeps the corners to one goal and searches again only
// when the goal moves, now and then as he walks, or when its corners run out; the free helpers
// search once into a buffer the caller keeps.
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class NavigationWorld;
}

namespace burglar::bot {

// A path corner this near (on the ground) counts as reached [Units: world units].
inline constexpr float kCornerReached = 0.35f;

// The corners left to walk from `at` to `goal` into `out`, the first one not yet reached first,
// ending at `goal` itself (also with no mesh).
void FindCorners(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 goal,
                 std::vector<glm::vec3>& out);
// The length of the way from `from` along `corners` [Units: world units].
float PathLength(glm::vec3 from, std::span<const glm::vec3> corners);
// The point `distance` along the polyline `points` (on the ground); its end past the end.
glm::vec3 Along(std::span<const glm::vec3> points, float distance);

class Route {
 public:
  // The corners left to `goal`, the first one not yet reached first; never empty.
  std::span<const glm::vec3> To(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 goal,
                                double now);
  // The next corner toward `goal`.
  glm::vec3 Next(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 goal, double now) {
    return To(nav, at, goal, now).front();
  }
  void Forget() { searched_ = false; }

 private:
  std::vector<glm::vec3> corners_;
  std::size_t first_ = 0;  // corners_ before this one are behind him
  glm::vec3 goal_{0.0f};
  double searchedAt_ = 0.0;
  bool searched_ = false;
};

}  // namespace burglar::bot
