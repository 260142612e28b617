// Loading a scene of many static boxes: the scene text is read, the objects made, and the first
// physics step puts every collider into the collision world. Target: 150,000 boxes (under the
// loader's object cap) in under 2 s on one core. The boxes lie scattered over a 400 m square, in
// no particular order, each a little apart from the next; one kinematic trigger sweeps among
// them so that the first step has pairs to find.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

// A small deterministic generator: the same scene every run.
struct Lcg {
  uint32_t state = 2463534242u;
  float Next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
};

std::string BoxesJson(int count) {
  std::string text = R"({"objects": [)";
  text.reserve(static_cast<std::size_t>(count) * 140 + 400);
  Lcg rng;
  for (int i = 0; i < count; ++i) {
    const float x = -200.0f + 400.0f * rng.Next();
    const float z = -200.0f + 400.0f * rng.Next();
    text += fmt::format(
        R"({{"name": "Box{}", "static": true, "transform": {{"position": [{}, 0.5, {}]}},
"components": [{{"type": "BoxCollider", "size": [0.5, 1, 0.5]}}]}},)",
        i, x, z);
  }
  text += R"({"name": "Sweeper", "transform": {"position": [0, 1, 0]},
"components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4]},
               {"type": "Rigidbody", "isKinematic": true}]}]})";
  return text;
}

void BM_LoadStaticBoxes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = BoxesJson(count);
  TypeRegistry types;
  RegisterPhysicsTypes(types);
  std::size_t colliders = 0;
  double readMs = 0.0, stepMs = 0.0, downMs = 0.0;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    const auto start = Clock::now();
    RecordingDiagnostics diagnostics;
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    auto engine = std::make_unique<Engine>(std::move(config), types);
    PhysicsWorld& physics = AddPhysics(*engine);
    const LoadResult loaded = engine->LoadSceneFromText(text, "boxes.json");
    if (!loaded) {
      state.SkipWithError("the scene did not load");
      return;
    }
    const auto read = Clock::now();
    physics.PhysicsStep(0.02f);
    const auto stepped = Clock::now();
    colliders = physics.colliderCount();
    state.PauseTiming();  // taking the world down is not part of the load, but is shown
    engine.reset();
    downMs += ms(Clock::now() - stepped);
    state.ResumeTiming();
    readMs += ms(read - start);
    stepMs += ms(stepped - read);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["colliders"] = static_cast<double>(colliders);
  state.counters["read_ms"] = readMs / runs;        // scene text to live objects
  state.counters["first_step_ms"] = stepMs / runs;  // colliders into the world, pairs found
  state.counters["unload_ms"] = downMs / runs;      // the engine and its world taken down
}
BENCHMARK(BM_LoadStaticBoxes)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(150000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
