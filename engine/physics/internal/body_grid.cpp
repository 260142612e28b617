#include "engine/physics/internal/body_grid.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

constexpr std::size_t kCellRoom = 16;  // bodies a cell has room for when first used

}  // namespace

void BodyGrid::Place(uint32_t index, glm::vec3 lo, glm::vec3 hi) {
  if (index >= entries_.size()) entries_.resize(index + 1);
  Entry& e = entries_[index];
  e.lo = lo;
  e.hi = hi;
  const Range r = RangeOf(lo, hi);
  if (e.placed && e.range == r) return;
  if (e.placed) Unfile(index, e.range);
  e.range = r;
  e.placed = true;
  File(index, r);
}

void BodyGrid::Remove(uint32_t index) {
  if (index >= entries_.size() || !entries_[index].placed) return;
  Unfile(index, entries_[index].range);
  entries_[index].placed = false;
}

std::vector<uint32_t>& BodyGrid::CellAt(int32_t x, int32_t z) {
  if (!InDense(x, z)) return cells_[Key(x, z)];
  if (dense_.empty()) dense_.resize(static_cast<std::size_t>(4 * kDenseHalf * kDenseHalf));
  return dense_[DenseIndex(x, z)];
}

void BodyGrid::File(uint32_t index, const Range& r) {
  if (r.large) {
    large_.push_back(index);
    // A body this wide is a floor or a long wall: the cells over it are where the others will
    // be, so they get their room now (at the load) rather than at the first step into each.
    const int32_t x0 = std::max(r.x0, -kDenseHalf), x1 = std::min(r.x1, kDenseHalf - 1);
    const int32_t z0 = std::max(r.z0, -kDenseHalf), z1 = std::min(r.z1, kDenseHalf - 1);
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t z = z0; z <= z1; ++z) {
        std::vector<uint32_t>& cell = CellAt(x, z);
        if (cell.capacity() == 0) cell.reserve(kCellRoom);
      }
    return;
  }
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) {
      std::vector<uint32_t>& cell = CellAt(x, z);
      // A cell is given room for a few bodies at once: bodies walking from cell to cell then
      // seldom make one grow (and an emptied cell keeps its room).
      if (cell.capacity() == 0) cell.reserve(kCellRoom);
      cell.push_back(index);
    }
}

void BodyGrid::Unfile(uint32_t index, const Range& r) {
  if (r.large) {
    std::erase(large_, index);
    return;
  }
  for (int32_t x = r.x0; x <= r.x1; ++x)
    for (int32_t z = r.z0; z <= r.z1; ++z) {
      // An emptied cell is kept for the next body there.
      if (const std::vector<uint32_t>* cell = FindCell(x, z))
        std::erase(const_cast<std::vector<uint32_t>&>(*cell), index);
    }
}

}  // namespace engine::physics
