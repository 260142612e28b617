// Each of the six levels stepped headless at 60 frames per second of game time: the CPU cost of
// one steady-state frame (residents patrolling, the burglar standing at the car) and the scene
// load with its navigation mesh build. Targets on one core: <= 20 us per frame, load <= 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/navigation_world.h"
#include "game/audio/audio_mixer.h"
#include "game/core/global.h"
#include "game/theft/object_logic.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;

void BM_LevelFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
  engine::RecordingDiagnostics diagnostics;
  engine::Services services;
  services.diagnostics = &diagnostics;
  auto types = burglar::CreateTypeRegistry();
  burglar::GameEngine game = burglar::CreateEngine(*types, services, burglar::DefaultContentDir());
  engine::Engine& world = *game.engine;
  const auto start = std::chrono::steady_clock::now();
  const engine::LoadResult loaded = world.LoadSceneNow(level);
  const double loadMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!loaded) {
    state.SkipWithError(loaded.error.ToString().c_str());
    return;
  }
  for (int i = 0; i < kWarmupFrames; ++i) world.Step(kFrame);

  for (auto _ : state) world.Step(kFrame);

  state.counters["load_ms"] = loadMs;
  if (const auto* nav = world.Get<engine::NavigationWorld>())
    state.counters["navmesh_ms"] = nav->lastBuildMilliseconds();
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
