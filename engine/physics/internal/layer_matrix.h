#pragma once
// Which physics layers meet: a symmetric 32 x 32 table, every pair colliding at first.
// Layer numbers outside 0..31 meet nothing and change nothing.
#include <array>
#include <cstdint>

namespace engine {

class LayerMatrix {
 public:
  static constexpr int kLayerCount = 32;

  LayerMatrix() { rows_.fill(~0u); }

  static bool IsValidLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

  void SetIgnore(int a, int b, bool ignore) {
    if (!IsValidLayer(a) || !IsValidLayer(b)) return;
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    if (ignore) {
      rows_[a] &= ~bitB;
      rows_[b] &= ~bitA;
    } else {
      rows_[a] |= bitB;
      rows_[b] |= bitA;
    }
    ++version_;
  }
  bool Collides(int a, int b) const {
    return IsValidLayer(a) && IsValidLayer(b) && (rows_[a] >> b & 1u) != 0;
  }
  // The layers that `layer` collides with, as a bit mask.
  uint32_t CollisionMask(int layer) const { return IsValidLayer(layer) ? rows_[layer] : 0u; }
  // Counts changes, so users can tell when cached pair results are stale.
  uint64_t version() const { return version_; }

 private:
  std::array<uint32_t, kLayerCount> rows_{};
  uint64_t version_ = 0;
};

}  // namespace engine
