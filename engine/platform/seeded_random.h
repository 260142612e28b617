#pragma once
// Random numbers from xoshiro256** seeded through splitmix64: the same seed gives the same
// numbers on every machine and compiler (no std:: distributions involved).
#include <array>
#include <cstdint>

#include "engine/platform/random.h"

namespace engine {

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(uint64_t seed = 1) { Seed(seed); }
  int32_t Range(int32_t min, int32_t max) override;
  float Range(float min, float max) override;
  float Value() override;
  void Seed(uint64_t seed) override;

  uint64_t NextBits();  // the raw 64-bit stream

  // The steps from raw bits to results, apart so both ends can be checked.
  static float UnitFromBits(uint64_t bits);                // top 24 bits onto 0..1, ends included
  static float RangeAt(float min, float max, float unit);  // min..max, ends included

 private:
  std::array<uint64_t, 4> state_{};
};

}  // namespace engine
