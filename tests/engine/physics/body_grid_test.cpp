#include "engine/physics/body_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace engine::physics {
namespace {

std::vector<uint32_t> Near(const BodyGrid& grid, glm::vec3 lo, glm::vec3 hi) {
  std::vector<uint32_t> out;
  grid.ForEachNear(lo, hi, [&out](uint32_t index) { out.push_back(index); });
  std::sort(out.begin(), out.end());
  return out;
}

// Bodies: 0 a small box at the origin, 1 a box across many small cells near (10, 10), 2 a floor
// covering everything, 3 a box that moves from (-10, 0) to (30, 0), 4 a box removed again,
// 5 a box whose position is not a number (it meets nothing).
TEST(BodyGrid, FindsEachBodyWhoseBoxMeetsTheSearchOnce) {
  BodyGrid grid;
  grid.Place(0, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f});
  grid.Place(1, {8, 0, 8}, {13, 1, 13});
  grid.Place(2, {-500, -1, -500}, {500, 0, 500});
  grid.Place(3, {-10.5f, 0, -0.5f}, {-9.5f, 1, 0.5f});
  grid.Place(3, {29.5f, 0, -0.5f}, {30.5f, 1, 0.5f});
  grid.Place(4, {0, 0, 0}, {1, 1, 1});
  grid.Remove(4);
  grid.Place(5, {NAN, 0, 0}, {NAN, 1, 1});
  struct Case {
    glm::vec3 lo, hi;
    std::vector<uint32_t> expected;
  } cases[] = {
      {{-1, 0, -1}, {1, 2, 1}, {0, 2}},
      {{0.6f, 0, 0.6f}, {0.9f, 2, 0.9f}, {2}},  // beside body 0, in a cell it is filed under
      {{9, 0, 9}, {12, 2, 12}, {1, 2}},         // body 1 spans all the cells searched
      {{-11, 0, -1}, {-9, 2, 1}, {2}},          // body 3 moved away
      {{29, 0, -1}, {31, 2, 1}, {2, 3}},
      {{-1e9f, 0, -1e9f}, {1e9f, 2, 1e9f}, {0, 1, 2, 3}},  // a search over everything
  };
  for (const Case& c : cases) EXPECT_EQ(Near(grid, c.lo, c.hi), c.expected);
}

}  // namespace
}  // namespace engine::physics
