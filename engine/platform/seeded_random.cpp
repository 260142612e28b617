/*
 * Turns one 64-bit stream into integers and floats. Seed fills the four state words, NextBits
 * steps them and yields one word, and Value and both Range overloads draw from it, so the order of
 * calls decides which numbers each caller gets.
 */
#include "engine/platform/seeded_random.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

constexpr uint32_t kValueSteps = (1u << 24) - 1;  // 0 and 1 both reachable, 2^24 values

}  // namespace

void SeededRandom::Seed(uint64_t seed) {
  // SplitMix64 advances the local seed on each pass and maps distinct inputs to distinct outputs,
  // so the four words can't all be zero, a state NextBits would never leave.
  for (auto& word : state_) word = SplitMix64(seed);
}

uint64_t SeededRandom::NextBits() {
  const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

int32_t SeededRandom::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // max is exclusive: Range(-2, 3) has span 5 and gives -2..2. Widening first keeps the
  // subtraction from overflowing 32 bits.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Reject the top sliver of the 64-bit range so every result is equally likely.
  const uint64_t limit =
      std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % span;
  uint64_t bits;
  do {
    bits = NextBits();
  } while (bits >= limit);
  return static_cast<int32_t>(min + static_cast<int64_t>(bits % span));
}

float SeededRandom::UnitFromBits(uint64_t bits) {
  return static_cast<float>(static_cast<uint32_t>(bits >> 40)) / static_cast<float>(kValueSteps);
}

float SeededRandom::RangeAt(float min, float max, float unit) {
  // Returning max here avoids the rounding of min + (max - min); the clamp below accepts the ends
  // in either order.
  if (unit >= 1.0f) return max;
  const float result = min + (max - min) * unit;
  return std::clamp(result, std::min(min, max), std::max(min, max));
}

float SeededRandom::Value() {
  return UnitFromBits(NextBits());
}

float SeededRandom::Range(float min, float max) {
  return RangeAt(min, max, Value());
}

}  // namespace engine
