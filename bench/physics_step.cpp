// One physics step of a busy scene: N kinematic triggers moving in circles among 300 static
// wall boxes in a 60 m x 60 m area. The step brings the colliders up to date with their
// transforms, finds the overlaps and sends the trigger callbacks. Target: 1000 triggers in
// 1 ms or less on one core. A still step (nothing moved) and a camera ray cost next to nothing
// (targets: 2 us and 1 us). Each reports its heap allocations per step (target: 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/allocation_count.h"

namespace {

using namespace engine;

// Counts trigger entries, so the callbacks have a receiver.
class Counter : public Behaviour {
 public:
  long long entries = 0;
  void OnTriggerEnter(Collider&) override { ++entries; }
  void OnTriggerExit(Collider&) override { ++entries; }
};

// A small deterministic generator: the same scene every run.
struct Lcg {
  uint32_t state = 12345;
  float Next() {  // 0..1
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct Mover {
  SceneObject* object;
  glm::vec3 centre;
  float radius, phase, speed;
};

struct Scene {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  std::unique_ptr<Engine> engine;
  PhysicsWorld* physics = nullptr;
  std::vector<Mover> movers;
  Counter* counter = nullptr;
  float t = 0.0f;

  explicit Scene(int triggers) {
    RegisterPhysicsTypes(types);
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    engine = std::make_unique<Engine>(std::move(config), types);
    physics = &AddPhysics(*engine);
    Lcg rng;
    for (int i = 0; i < 300; ++i) {
      SceneObject& wall = engine->CreateObject("Wall");
      wall.SetStatic(true);
      wall.transform().SetPosition({rng.Range(-30, 30), 1.25f, rng.Range(-30, 30)});
      wall.transform().SetEulerAngles({0, rng.Next() < 0.5f ? 0.0f : 90.0f, 0});
      wall.AddComponent<BoxCollider>()->size = {rng.Range(1, 4), 2.5f, 0.2f};
    }
    for (int i = 0; i < triggers; ++i) {
      SceneObject& o = engine->CreateObject("Trigger");
      const glm::vec3 c(rng.Range(-28, 28), 1.0f, rng.Range(-28, 28));
      o.transform().SetPosition(c);
      auto* box = o.AddComponent<BoxCollider>();
      box->isTrigger = true;
      box->size = {0.6f, 1.8f, 0.6f};
      o.AddComponent<Rigidbody>()->isKinematic = true;
      if (i == 0) counter = o.AddComponent<Counter>();
      movers.push_back({&o, c, rng.Range(1, 3), rng.Range(0, 6.28f), rng.Range(0.5f, 1.5f)});
    }
    physics->PhysicsStep(0.02f);
  }

  void Step() {
    t += 0.02f;
    for (const Mover& m : movers) {
      const float a = m.phase + m.speed * t;
      m.object->transform().SetPosition(m.centre +
                                        glm::vec3(std::cos(a), 0.0f, std::sin(a)) * m.radius);
    }
    physics->PhysicsStep(0.02f);
  }
};

void CountAllocations(benchmark::State& state, const AllocationMeter& meter) {
  state.counters["allocs_per_step"] =
      benchmark::Counter(static_cast<double>(meter.count()), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) scene.Step();  // every pair met once, every buffer grown
  AllocationMeter allocations;
  for (auto _ : state) scene.Step();
  CountAllocations(state, allocations);
  state.counters["triggers"] = static_cast<double>(state.range(0));
  state.counters["colliders"] = static_cast<double>(scene.physics->colliderCount());
  state.counters["entries"] = static_cast<double>(scene.counter ? scene.counter->entries : 0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A still scene: nothing moved, so a step should cost next to nothing.
void BM_PhysicsStepStill(benchmark::State& state) {
  Scene scene(1000);
  scene.physics->PhysicsStep(0.02f);
  AllocationMeter allocations;
  for (auto _ : state) scene.physics->PhysicsStep(0.02f);
  CountAllocations(state, allocations);
}
BENCHMARK(BM_PhysicsStepStill)->Unit(benchmark::kMicrosecond);

// One camera ray through the scene, as the see-through walls cast each step.
void BM_Raycast(benchmark::State& state) {
  Scene scene(1000);
  float x = 0.0f;
  scene.physics->Raycast({x, 10, -35}, {0, -0.3f, 1});
  AllocationMeter allocations;
  for (auto _ : state) {
    x = x > 25.0f ? -25.0f : x + 0.37f;
    benchmark::DoNotOptimize(scene.physics->Raycast({x, 10, -35}, {0, -0.3f, 1}));
  }
  CountAllocations(state, allocations);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
