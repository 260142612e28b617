/*
 * Checks the two frame clocks: the simulated one returns the same step on each call, 1/60 s unless
 * told otherwise, and the steady one returns 0 first, then deltas between 0 and its cap.
 */
#include <gtest/gtest.h>

#include "engine/platform/simulated_clock.h"
#include "engine/platform/steady_clock.h"

namespace engine {
namespace {

TEST(SimulatedClock, EveryFrameIsOneStep) {
  SimulatedClock sixty;
  SimulatedClock thirty(1.0f / 30.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(sixty.NextFrameDelta(), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(thirty.NextFrameDelta(), 1.0f / 30.0f);
  }
}

TEST(SteadyClock, StartsAtZeroAndNeverExceedsTheCap) {
  SteadyClock clock(0.25f);
  EXPECT_EQ(clock.NextFrameDelta(), 0.0f);
  for (int i = 0; i < 3; ++i) {
    float dt = clock.NextFrameDelta();
    EXPECT_GE(dt, 0.0f);
    EXPECT_LE(dt, 0.25f);
  }
}

}  // namespace
}  // namespace engine
