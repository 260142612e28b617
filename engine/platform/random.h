#pragma once
// Seeded random numbers, identical on every machine for the same seed.
#include <cstdint>

namespace engine {

class Random {
 public:
  virtual ~Random() = default;
  // min included, max excluded; min when max <= min.
  virtual int32_t Range(int32_t min, int32_t max) = 0;
  // Both ends included.
  virtual float Range(float min, float max) = 0;
  // 0..1, both ends included.
  virtual float Value() = 0;
  virtual void Seed(uint64_t seed) = 0;
};

}  // namespace engine
