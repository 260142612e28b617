// Reading the game's model files: every .glb under content/models parsed afresh, as a new
// engine does on its first scene load (each engine keeps what it read). Reports the files' count
// and bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/model/model_asset.h"

namespace {

namespace fs = std::filesystem;

void BM_LoadEveryModel(benchmark::State& state) {
  std::vector<fs::path> files;
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (const auto& e :
       fs::recursive_directory_iterator(fs::path(BURGLAR_CONTENT_DIR) / "models", ec))
    if (e.is_regular_file() && engine::IsModelFileName(e.path().string())) {
      files.push_back(e.path());
      bytes += e.file_size();
    }
  for (auto _ : state)
    for (const fs::path& f : files) {
      engine::ModelResult r = engine::LoadModelFile(f, f.filename().string());
      if (!r) state.SkipWithError(r.error.c_str());
      benchmark::DoNotOptimize(r.model);
    }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["kbytes"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_LoadEveryModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
