#pragma once
// `burglar bench`: the reference stealth workload, the same work on every engine it is compared
// with. An 80 x 80 floor with nine walls; residents (capsule character movers) walking loops of
// four random reachable points along navigation-mesh paths with gravity, blocked by the walls
// and by one another; 20 loot trigger volumes that only the player sets off; one player walking
// through all the loot. After 60 warm-up frames, each timed frame is one 1/60 s engine frame
// with one physics step.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace burglar {

struct BenchOptions {
  int residents = 6;  // [Limit: 0..100000]
  int frames = 3000;  // timed frames [Limit: >= 1]
  uint64_t seed = 1;  // where residents, their loops, the loot and the player are placed
  // When set, a large workload (kBenchProgressResidents residents or more) reports how far it
  // has come here: every kBenchProgressResidents residents placed and every 60 frames.
  std::ostream* progress = nullptr;
  // When set, called once after the warm-up, just before the first timed frame (a tool starts
  // recording what the timed frames allocate).
  std::function<void()> beforeTimedFrames;
};

struct BenchResult {
  std::string error;  // "" when the workload ran
  int residents = 0;
  int frames = 0;
  double meanMicroseconds = 0.0;  // per timed frame
  double p50Microseconds = 0.0;
  double maxMicroseconds = 0.0;
  double setupMilliseconds = 0.0;    // scene, navigation mesh and placement, before the warm-up
  int lootEntries = 0;               // times the player entered a loot volume, warm-up included
  int residentsMoved = 0;            // residents more than a unit from where they started
  double allocationsPerFrame = 0.0;  // heap allocations per timed frame, mean
};

inline constexpr int kBenchLootCount = 20;
inline constexpr int kBenchWarmupFrames = 60;
inline constexpr int kBenchProgressResidents = 1000;

BenchResult RunBenchWorkload(const BenchOptions& options);

// "N=6 us/frame mean=12.3 p50=11.9 max=40.2 setup_ms=35.1 loot=20 allocs/frame=0.00"
std::string FormatBenchResult(const BenchResult& result);

// Runs the workload and prints its line on `out`; 1 with a message on `err` when it cannot run.
int RunBench(const BenchOptions& options, std::ostream& out, std::ostream& err);

}  // namespace burglar
