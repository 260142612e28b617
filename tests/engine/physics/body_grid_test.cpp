#include "engine/physics/internal/body_grid.h"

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
// 5 a box whose position is not a number (it meets nothing), 6 a box across x = 128 (near the
// origin cells are kept apart from far ones), 7 a box far out, 8 a box moved from near to far,
// 9 a box moved a little, within the cells it was filed under.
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
  grid.Place(6, {126, 0, -130}, {130, 1, -126});
  grid.Place(7, {-1001, 0, 999}, {-999, 1, 1001});
  grid.Place(8, {20, 0, 20}, {21, 1, 21});
  grid.Place(8, {400, 0, 20}, {401, 1, 21});
  grid.Place(9, {50, 0, 50}, {50.5f, 1, 50.5f});
  grid.Place(9, {51, 0, 50}, {51.5f, 1, 50.5f});
  struct Case {
    glm::vec3 lo, hi;
    std::vector<uint32_t> expected;
  } cases[] = {
      {{-1, 0, -1}, {1, 2, 1}, {0, 2}},
      {{0.6f, 0, 0.6f}, {0.9f, 2, 0.9f}, {2}},  // beside body 0, in a cell it is filed under
      {{9, 0, 9}, {12, 2, 12}, {1, 2}},         // body 1 spans all the cells searched
      {{11, 0, 9}, {15, 2, 12.5f}, {1, 2}},     // a search beginning inside body 1's cells
      {{50, 0, 50}, {50.5f, 2, 50.5f}, {2}},    // where body 9 was
      {{51.2f, 0, 50.2f}, {51.3f, 2, 50.3f}, {2, 9}},
      {{-11, 0, -1}, {-9, 2, 1}, {2}},  // body 3 moved away
      {{29, 0, -1}, {31, 2, 1}, {2, 3}},
      {{127, 0, -127}, {127.5f, 2, -126.5f}, {2, 6}},
      {{129, 0, -129.5f}, {129.5f, 2, -129}, {2, 6}},
      {{-1000, 0, 1000}, {-1000, 2, 1000}, {7}},  // beyond the floor
      {{19, 0, 19}, {22, 2, 22}, {2}},
      {{399, 0, 19}, {402, 2, 22}, {2, 8}},
      {{-1e9f, 0, -1e9f}, {1e9f, 2, 1e9f}, {0, 1, 2, 3, 6, 7, 8, 9}},  // a search over everything
  };
  for (const Case& c : cases) EXPECT_EQ(Near(grid, c.lo, c.hi), c.expected);
}

}  // namespace
}  // namespace engine::physics
