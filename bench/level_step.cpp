// Each of the six levels stepped headless at 60 frames per second of game time: the CPU cost of
// one steady-state frame with the burglar standing at the car, the same under the autoplay bot
// (the engine's step timed apart from the bot's own look at the world), and the scene load with
// its navigation mesh (in a fresh engine, and again in one that played the level). Heap
// allocations are counted per frame, the bot's apart from the engine's.
// Targets on one core: <= 10 us per engine frame under the bot, 0 allocations per frame, load
// <= 5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/navigation_world.h"
#include "engine/platform/allocation_count.h"
#include "game/audio/audio_mixer.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/theft/object_logic.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;
constexpr int kBotFrames = 60 * 60;  // one minute of game time, or up to the level's end

void ResetGameStatics() {
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
}

// A level loaded in a fresh engine, with the time its load took.
struct LoadedLevel {
  engine::RecordingDiagnostics diagnostics;
  std::unique_ptr<engine::TypeRegistry> types = burglar::CreateTypeRegistry();
  burglar::GameEngine game;
  double loadMs = 0.0;
  std::string error;

  explicit LoadedLevel(int level) {
    ResetGameStatics();
    engine::Services services;
    services.diagnostics = &diagnostics;
    game = burglar::CreateEngine(*types, services, burglar::DefaultContentDir());
    const auto start = Clock::now();
    const engine::LoadResult loaded = game.engine->LoadSceneNow(level);
    loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!loaded) error = loaded.error.ToString();
  }
  ~LoadedLevel() {
    game = {};
    ResetGameStatics();
  }
  engine::Engine& world() { return *game.engine; }
};

void BM_LevelFrame(benchmark::State& state) {
  LoadedLevel level(static_cast<int>(state.range(0)));
  if (!level.error.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  engine::Engine& world = level.world();
  for (int i = 0; i < kWarmupFrames; ++i) world.Step(kFrame);

  engine::AllocationMeter allocations;
  for (auto _ : state) world.Step(kFrame);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations.count()),
                                                          benchmark::Counter::kAvgIterations);
  state.counters["load_ms"] = level.loadMs;
  if (const auto* nav = world.Get<engine::NavigationWorld>())
    state.counters["navmesh_ms"] = nav->lastBuildMilliseconds();
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);

// A level loaded again in the engine that already played it, as the game does on a restart or
// on the next lap of the loop: the models and controllers it names are read already.
void BM_LevelReload(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  LoadedLevel level(index);
  if (!level.error.empty()) {
    state.SkipWithError(level.error.c_str());
    return;
  }
  for (auto _ : state) {
    const engine::LoadResult loaded = level.world().LoadSceneNow(index);
    if (!loaded) state.SkipWithError(loaded.error.ToString().c_str());
  }
  state.counters["first_load_ms"] = level.loadMs;
}
BENCHMARK(BM_LevelReload)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

// True once the level's run is over: its winning screen shows, or a scene load was carried out
// (a restart after a catch, or the next level: the load completes inside the step that asked
// for it). `levelObject` is an object of the level, which a load destroys.
bool LevelOver(const engine::Ref<engine::SceneObject>& levelObject) {
  if (!levelObject) return true;
  const game::core::GameLogic* logic = game::core::Global::GameLogic.get();
  return logic && logic->interface_won && logic->interface_won->activeInHierarchy();
}

// The bot plays the level for up to a minute; frames end at the win or the first scene load (a
// restart), so they are all of the one level and steady. The benchmark's own time is the whole
// run; the counters carry the per-frame figures.
void BM_LevelBotFrame(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  double engineSeconds = 0.0, botSeconds = 0.0;
  uint64_t engineAllocations = 0, botAllocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    LoadedLevel level(index);
    if (!level.error.empty()) {
      state.SkipWithError(level.error.c_str());
      return;
    }
    engine::Engine& world = level.world();
    std::unique_ptr<burglar::Autoplay> bot = burglar::CreateAutoplayBot(1);
    burglar::EngineInputSink sink(*level.game.media.input, *level.game.media.ui);
    const engine::Ref<engine::SceneObject> player = game::core::Global::Player;
    if (!player) {
      state.SkipWithError("the level has no player");
      return;
    }
    for (int i = 0; i < kBotFrames && !world.isSceneLoadPending() && !LevelOver(player); ++i) {
      const double now = world.time().timeExact + kFrame;
      engine::AllocationMeter botMeter;
      const auto botStart = Clock::now();
      bot->BeforeFrame(world, sink, now);
      const auto stepStart = Clock::now();
      const uint64_t botCount = botMeter.count();
      engine::AllocationMeter stepMeter;
      world.Step(kFrame);
      const uint64_t stepCount = stepMeter.count();
      const auto stepEnd = Clock::now();
      if (i < kWarmupFrames || world.isSceneLoadPending() || LevelOver(player)) continue;
      botSeconds += std::chrono::duration<double>(stepStart - botStart).count();
      engineSeconds += std::chrono::duration<double>(stepEnd - stepStart).count();
      botAllocations += botCount;
      engineAllocations += stepCount;
      ++frames;
    }
  }
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["engine_us"] = engineSeconds * 1e6 / n;
  state.counters["bot_us"] = botSeconds * 1e6 / n;
  state.counters["allocs_per_frame"] = static_cast<double>(engineAllocations) / n;
  state.counters["bot_allocs_per_frame"] = static_cast<double>(botAllocations) / n;
}
BENCHMARK(BM_LevelBotFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
