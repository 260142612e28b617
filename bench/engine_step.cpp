// One engine frame with 1000 behaviours that have a per-frame hook and 1000 timed sequences.
// Reports ns per frame and heap allocations per steady-state frame (target: 0).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/platform/allocation_count.h"

namespace {

using namespace engine;

// Fills an engine with Spinner objects, each with a frame hook, a physics hook and one endless
// sequence, either timed or resumed every frame as the template flag picks. Warm-up steps run
// first, then the same engine is stepped under the timer.
class Spinner : public Behaviour {
 public:
  float angle = 0.0f;
  int ticks = 0;

 protected:
  void OnFrame() override {
    angle += 90.0f * time().deltaTime;
    // One subtraction is enough, since a step of 1/60 s adds 1.5 degrees.
    if (angle > 360.0f) angle -= 360.0f;
  }
  void OnPhysicsStep() override { ++ticks; }
};

Sequence Waiter(Spinner* s, float period) {
  for (;;) {
    co_await Wait(period);
    ++s->ticks;
  }
}

Sequence EveryFrame(Spinner* s) {
  for (;;) {
    co_await NextFrame();
    ++s->ticks;
  }
}

template <bool kEveryFrame>
void BM_EngineStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TypeRegistry types;
  Engine engine({}, types);
  for (int i = 0; i < n; ++i) {
    SceneObject& o = engine.CreateObject("spinner");
    auto* s = o.AddComponent<Spinner>();
    // Timed periods run from 0.25 s (i = 0) to about 1.23 s (i = 59), then repeat, which spreads
    // the wake-ups over many frames.
    if constexpr (kEveryFrame)
      s->StartSequence(EveryFrame(s));
    else
      s->StartSequence(Waiter(s, 0.25f + static_cast<float>(i % 60) / 60.0f));
  }
  const float dt = 1.0f / 60.0f;
  // 120 steps make 2 s, longer than the longest wait.
  for (int i = 0; i < 120; ++i) engine.Step(dt);  // past every first start and first resume

  AllocationMeter allocations;
  for (auto _ : state) engine.Step(dt);
  state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations.count()),
                                                          benchmark::Counter::kAvgIterations);
  state.counters["sequences"] = static_cast<double>(engine.runningSequenceCount());
}

BENCHMARK(BM_EngineStep<false>)->Name("EngineStep/waiting_sequences")->Arg(1000);
BENCHMARK(BM_EngineStep<true>)->Name("EngineStep/next_frame_sequences")->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
