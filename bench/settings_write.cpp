// Cost of one durable settings write (the game writes a few per level start) and of the
// per-event work of a trace.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/log/trace.h"
#include "engine/math/format.h"
#include "engine/storage/sqlite_settings.h"

namespace {

// Times SetInt on a settings file in a folder of its own, made before the timed loop and removed
// after it.
void SqliteSetInt(benchmark::State& state) {
  std::string dir = (std::filesystem::temp_directory_path() / "burglar-bench-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so dir must be a writable string and is
  // the true path only from here on.
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  {
    // The inner block destroys the store before the folder under it is removed.
    engine::SqliteSettings store(std::filesystem::path(dir) / "settings.db");
    int32_t i = 0;
    for (auto _ : state) store.SetInt("level", ++i);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(SqliteSetInt)->Unit(benchmark::kMicrosecond);

void TraceAnalyticsLine(benchmark::State& state) {
  engine::Trace trace;
  // Built once outside the loop, so only the Analytics call is timed.
  const engine::AnalyticsParams params = {
      {"level", int32_t{12}}, {"level_diff", std::string("easy")}, {"progress", 0.6666667f}};
  for (auto _ : state) trace.Analytics("metrics", "level_finish", params);
  benchmark::DoNotOptimize(trace.lines().size());
}
BENCHMARK(TraceAnalyticsLine);

void FormatFloat(benchmark::State& state) {
  float v = 0.1f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::FormatFloat(v));
    v += 0.37f;
  }
}
BENCHMARK(FormatFloat);

}  // namespace

BENCHMARK_MAIN();
