/*
 * Runs the benchmark workload with small settings and checks its result, its repeatability, its
 * progress text and its refusal of bad options. Each test fills a BenchOptions, passes it to
 * RunBenchWorkload and reads the outcome from the result's error text and counters, or from the
 * progress stream.
 */
#include "app/bench_workload.h"

#include <sstream>

#include <gtest/gtest.h>

namespace burglar {
namespace {

TEST(BenchWorkload, ResidentsWalkTheirLoopsAndThePlayerReachesLoot) {
  BenchOptions options;
  options.residents = 6;
  options.frames = 600;
  const BenchResult r = RunBenchWorkload(options);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.residentsMoved, 6);
  EXPECT_GE(r.lootEntries, 1);
  EXPECT_GT(r.meanMicroseconds, 0.0);
  EXPECT_LE(r.p50Microseconds, r.maxMicroseconds);
  EXPECT_NE(FormatBenchResult(r).find("N=6 us/frame mean="), std::string::npos);
}

TEST(BenchWorkload, TheSameSeedPlacesTheSameWorkload) {
  BenchOptions options;
  options.residents = 3;
  options.frames = 120;
  // Only the loot count is compared, as timings differ from run to run.
  EXPECT_EQ(RunBenchWorkload(options).lootEntries, RunBenchWorkload(options).lootEntries);
}

// A large workload runs for minutes: it says how far it has come as it goes; a small one is
// quiet.
TEST(BenchWorkload, ALargeWorkloadReportsItsProgress) {
  for (const int residents : {6, kBenchProgressResidents}) {
    std::ostringstream progress;
    BenchOptions options;
    options.residents = residents;
    options.frames = 61;
    options.progress = &progress;
    ASSERT_EQ(RunBenchWorkload(options).error, "");
    if (residents < kBenchProgressResidents) {
      EXPECT_EQ(progress.str(), "");
      continue;
    }
    // Frames count from 0, so 61 frames end at index 60, just enough for a second progress line.
    EXPECT_EQ(progress.str(),
              "bench: 1000 residents placed; 60 warm-up frames\n"
              "bench: frame 0 of 61\n"
              "bench: frame 60 of 61\n");
  }
}

TEST(BenchWorkload, RefusesOutOfRangeOptions) {
  BenchOptions options;
  options.frames = 0;
  EXPECT_NE(RunBenchWorkload(options).error.find("--frames"), std::string::npos);
  // Put back in range, so that the next refusal can come only from the residents.
  options.frames = 10;
  options.residents = -1;
  EXPECT_NE(RunBenchWorkload(options).error.find("--residents"), std::string::npos);
}

}  // namespace
}  // namespace burglar
