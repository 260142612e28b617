#include "engine/platform/allocation_count.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

TEST(AllocationCount, CountsEveryFormOfNewOnThisThreadOnly) {
  AllocationMeter meter;
  auto one = std::make_unique<int>(1);
  auto many = std::make_unique<int[]>(8);
  struct alignas(64) Wide {
    char bytes[64];
  };
  auto wide = std::make_unique<Wide>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide.get()) % 64, 0u);
  EXPECT_EQ(meter.count(), 3u);

  std::thread other([] { std::vector<int> v(100); });
  other.join();
  // The thread's own allocations and its start-up stay out of this thread's count, apart from
  // what std::thread itself allocates here for the thread's state.
  const uint64_t afterThread = meter.count();
  EXPECT_LE(afterThread, 4u);

  meter.Restart();
  std::vector<int> reserved;
  reserved.reserve(16);
  for (int i = 0; i < 16; ++i) reserved.push_back(i);
  EXPECT_EQ(meter.count(), 1u);
}

}  // namespace
}  // namespace engine
