#include "app/bot/route.h"

#include <algorithm>

#include "app/bot/world_snapshot.h"
#include "engine/nav/navigation_world.h"

namespace burglar::bot {

namespace {

constexpr double kSearchAgain = 0.5;  // [Units: s] of walking before the way is searched again
constexpr float kGoalMoved = 0.25f;   // [Units: world units] a goal moved this far is a new one
constexpr float kEndsAtGoal = 0.5f;   // [Units: world units] a last corner this near is the goal

}  // namespace

void FindCorners(const engine::NavigationWorld* nav, glm::vec3 at, glm::vec3 goal,
                 std::vector<glm::vec3>& out) {
  out.clear();
  if (nav) nav->FindPath(at, goal, out);
  const auto reached = std::find_if(out.begin(), out.end(),
                                    [at](glm::vec3 c) { return Flat(c, at) > kCornerReached; });
  out.erase(out.begin(), reached);
  if (out.empty() || Flat(out.back(), goal) > kEndsAtGoal) out.push_back(goal);
}

float PathLength(glm::vec3 from, std::span<const glm::vec3> corners) {
  float length = 0.0f;
  for (const glm::vec3& corner : corners) {
    length += glm::distance(from, corner);
    from = corner;
  }
  return length;
}

glm::vec3 Along(std::span<const glm::vec3> points, float distance) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    const float length = Flat(points[i - 1], points[i]);
    if (length < 1e-4f) continue;
    if (distance <= length)
      return points[i - 1] + (points[i] - points[i - 1]) * (distance / length);
    distance -= length;
  }
  return points.back();
}

std::span<const glm::vec3> Route::To(const engine::NavigationWorld* nav, glm::vec3 at,
                                     glm::vec3 goal, double now) {
  if (!searched_ || Flat(goal, goal_) > kGoalMoved || now - searchedAt_ >= kSearchAgain) {
    FindCorners(nav, at, goal, corners_);
    first_ = 0;
    goal_ = goal;
    searchedAt_ = now;
    searched_ = true;
  }
  // Corners passed since the search drop off; the last one (the goal) stays.
  while (first_ + 1 < corners_.size() && Flat(corners_[first_], at) <= kCornerReached) ++first_;
  return std::span<const glm::vec3>(corners_).subspan(first_);
}

}  // namespace burglar::bot
