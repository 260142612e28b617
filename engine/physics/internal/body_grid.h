#pragma once
// Bodies filed by the cells of a grid over the floor plan (x and z) that their boxes cover, so
// that the bodies near a small box are found without walking a tree. Bodies covering many cells
// (floors, long walls) are kept in one list that every search visits. Internal to the collision
// world.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine::physics {

// Whether the boxes alo..ahi and blo..bhi meet (touching counts).
inline bool BoxesMeet(glm::vec3 alo, glm::vec3 ahi, glm::vec3 blo, glm::vec3 bhi) {
  return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z &&
         ahi.z >= blo.z;
}

class BodyGrid {
 public:
  // Files (or refiles) body `index` under the box lo..hi.
  void Place(uint32_t index, glm::vec3 lo, glm::vec3 hi);
  void Remove(uint32_t index);

  // Calls visit(index) once for each body whose box meets the box lo..hi (touching counts).
  template <class Visit>
  void ForEachNear(glm::vec3 lo, glm::vec3 hi, Visit&& visit) const {
    const Range r = RangeOf(lo, hi);
    if (++stamp_ == 0) {  // the stamps came round: start them again
      for (Entry& e : entries_) e.seen = 0;
      stamp_ = 1;
    }
    auto meets = [lo, hi](const Entry& e) { return BoxesMeet(e.lo, e.hi, lo, hi); };
    for (uint32_t index : large_)
      if (meets(entries_[index])) visit(index);
    if (r.large) {  // a search this wide looks at everything
      for (uint32_t index = 0; index < entries_.size(); ++index) {
        const Entry& e = entries_[index];
        if (e.placed && !e.range.large && meets(e)) visit(index);
      }
      return;
    }
    for (int32_t x = r.x0; x <= r.x1; ++x)
      for (int32_t z = r.z0; z <= r.z1; ++z) {
        const std::vector<uint32_t>* cell = FindCell(x, z);
        if (!cell) continue;
        for (uint32_t index : *cell) {
          Entry& e = entries_[index];
          if (e.seen == stamp_) continue;
          e.seen = stamp_;
          if (meets(e)) visit(index);
        }
      }
  }

 private:
  struct Range {
    int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
    bool large = false;
    friend bool operator==(const Range&, const Range&) = default;
  };
  struct Entry {
    glm::vec3 lo{0.0f}, hi{0.0f};
    Range range;
    bool placed = false;
    uint32_t seen = 0;  // the search that last visited it
  };
  static constexpr float kCell = 2.0f;       // [Units: world units] cell edge
  static constexpr int32_t kMostCells = 16;  // a box wider than this many cells on an axis is large
  static constexpr float kReach = 1.0e6f;    // [Units: world units] coordinates are clamped to this
  // The cell holding `v` on one axis: floor(v / kCell), by a truncation corrected downwards
  // (the quotient is well inside the range of int32_t once clamped).
  static int32_t CellOf(float v) {
    const float q = std::clamp(v, -kReach, kReach) / kCell;
    const auto i = static_cast<int32_t>(q);
    return q < static_cast<float>(i) ? i - 1 : i;
  }
  // Kept in the header: every search and every placement starts here.
  static Range RangeOf(glm::vec3 lo, glm::vec3 hi) {
    Range r;
    if (!std::isfinite(lo.x) || !std::isfinite(lo.z) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.z) || lo.x > hi.x || lo.z > hi.z) {
      r.large = true;
      return r;
    }
    r.x0 = CellOf(lo.x);
    r.z0 = CellOf(lo.z);
    r.x1 = CellOf(hi.x);
    r.z1 = CellOf(hi.z);
    r.large = r.x1 - r.x0 >= kMostCells || r.z1 - r.z0 >= kMostCells;
    return r;
  }
  static uint64_t Key(int32_t x, int32_t z) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
  }
  // Cells this near the origin are kept in an array (houses lie within it), the others by key.
  static constexpr int32_t kDenseHalf = 64;
  static bool InDense(int32_t x, int32_t z) {
    return x >= -kDenseHalf && x < kDenseHalf && z >= -kDenseHalf && z < kDenseHalf;
  }
  static std::size_t DenseIndex(int32_t x, int32_t z) {
    return static_cast<std::size_t>(x + kDenseHalf) * (2 * kDenseHalf) +
           static_cast<std::size_t>(z + kDenseHalf);
  }
  const std::vector<uint32_t>* FindCell(int32_t x, int32_t z) const {
    if (InDense(x, z)) return dense_.empty() ? nullptr : &dense_[DenseIndex(x, z)];
    const auto it = cells_.find(Key(x, z));
    return it == cells_.end() ? nullptr : &it->second;
  }
  std::vector<uint32_t>& CellAt(int32_t x, int32_t z);
  void File(uint32_t index, const Range& r);
  void Unfile(uint32_t index, const Range& r);

  mutable std::vector<Entry> entries_;        // by body index
  std::vector<std::vector<uint32_t>> dense_;  // made when the first body is filed there
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  std::vector<uint32_t> large_;
  mutable uint32_t stamp_ = 0;
};

}  // namespace engine::physics
