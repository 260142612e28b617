/*
 * Pins down the random source: the exact bits drawn from one seed, an integer range that leaves
 * out max, and a float range that includes both ends. The float test also calls the static steps
 * UnitFromBits and RangeAt directly, so the end points are hit exactly instead of waiting for a
 * rare draw.
 */
#include "engine/platform/seeded_random.h"

#include <cstdint>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SeededRandom, SameSeedSameNumbersOnEveryMachine) {
  SeededRandom random(42);
  // Fixed values: a change here changes every recorded trace.
  const uint64_t expected[] = {0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull, 0xae17533239e499a1ull,
                               0xecb8ad4703b360a1ull};
  for (uint64_t e : expected) EXPECT_EQ(random.NextBits(), e);

  SeededRandom a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
  // By now a has made 100 draws; seeding it again must drop that state, so its next draw equals
  // the first of a fresh generator.
  a.Seed(7);
  SeededRandom c(7);
  EXPECT_EQ(a.Range(0, 1000000), c.Range(0, 1000000));
}

TEST(SeededRandom, IntRangeGivesMinWhenMaxIsNotAbove) {
  SeededRandom random(3);
  const struct {
    int32_t min, max;
  } cases[] = {{5, 5}, {5, 3}, {-2, -2}, {0, 0}, {INT32_MAX, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(random.Range(c.min, c.max), c.min);
}

TEST(SeededRandom, IntRangeExcludesMaxAndCoversTheRest) {
  SeededRandom random(11);
  const struct { int32_t min, max; } cases[] = {{0, 2}, {1, 7}, {-3, 3}, {10, 11}};
  for (const auto& c : cases) {
    std::set<int32_t> seen;
    for (int i = 0; i < 5000; ++i) {
      int32_t v = random.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LT(v, c.max);
      seen.insert(v);
    }
    // A set of max - min distinct values proves that each one came up: {-3, 3} must give six, from
    // -3 to 2.
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min)) << c.min << ".." << c.max;
  }
  for (int i = 0; i < 1000; ++i) {
    // This range is 2^32 - 1 wide, which does not fit in int32_t.
    int32_t v = random.Range(INT32_MIN, INT32_MAX);
    ASSERT_LT(v, INT32_MAX);
  }
}

TEST(SeededRandom, FloatRangeIncludesBothEnds) {
  EXPECT_EQ(SeededRandom::UnitFromBits(0), 0.0f);
  EXPECT_EQ(SeededRandom::UnitFromBits(~0ull), 1.0f);
  const struct { float min, max; } cases[] = {{0, 1}, {0.3f, 0.7f}, {-5, 5}, {100, 100.1f}, {2, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SeededRandom::RangeAt(c.min, c.max, 0.0f), c.min);
    EXPECT_EQ(SeededRandom::RangeAt(c.min, c.max, 1.0f), c.max);
    // The pair {2, 1} runs backwards, so the bounds are sorted before the comparison.
    float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
    for (uint64_t bits : {1ull << 40, ~0ull - (1ull << 40), 0x8000000000000000ull}) {
      float v = SeededRandom::RangeAt(c.min, c.max, SeededRandom::UnitFromBits(bits));
      EXPECT_GE(v, lo);
      EXPECT_LE(v, hi);
    }
  }
  SeededRandom random(5);
  for (int i = 0; i < 10000; ++i) {
    float v = random.Range(0.3f, 0.7f);
    ASSERT_GE(v, 0.3f);
    ASSERT_LE(v, 0.7f);
    float u = random.Value();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
  }
}

}  // namespace
}  // namespace engine
