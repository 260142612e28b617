// One navigation update of N agents walking between random points of a 60 m x 60 m house
// (a 10 x 10 grid of rooms with doorways), from 10 to 1000 agents. Each agent that arrives is
// sent somewhere else, so the crowd keeps walking. Target: 1000 agents in 2 ms or less, and a
// cost near linear in the number of agents (items_per_second: agent updates per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

struct Lcg {
  uint32_t state = 2024;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Rooms of `room` metres, `rooms` to a side, each wall pierced by a doorway of 1.4 m.
void BuildHouse(Engine& e, int rooms, float room) {
  auto box = [&e](glm::vec3 at, glm::vec3 size) {
    SceneObject& o = e.CreateObject("Wall");
    o.SetStatic(true);
    o.transform().SetPosition(at);
    o.AddComponent<BoxCollider>()->size = size;
  };
  const float side = static_cast<float>(rooms) * room, half = side * 0.5f, door = 1.4f, wall = 0.2f;
  box({0, -0.5f, 0}, {side, 1, side});
  for (int line = 0; line <= rooms; ++line) {
    const float c = -half + static_cast<float>(line) * room;
    for (int seg = 0; seg < rooms; ++seg) {
      const float start = -half + static_cast<float>(seg) * room;
      const bool outer = line == 0 || line == rooms;
      if (outer) {
        box({start + room * 0.5f, 1.25f, c}, {room, 2.5f, wall});
        box({c, 1.25f, start + room * 0.5f}, {wall, 2.5f, room});
        continue;
      }
      const float len = (room - door) * 0.5f;
      box({start + len * 0.5f, 1.25f, c}, {len, 2.5f, wall});
      box({start + room - len * 0.5f, 1.25f, c}, {len, 2.5f, wall});
      box({c, 1.25f, start + len * 0.5f}, {wall, 2.5f, len});
      box({c, 1.25f, start + room - len * 0.5f}, {wall, 2.5f, len});
    }
  }
}

struct Crowd {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  std::unique_ptr<Engine> engine;
  NavigationWorld* nav = nullptr;
  std::vector<NavAgent*> agents;
  Lcg rng;

  explicit Crowd(int count) {
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    engine = std::make_unique<Engine>(std::move(config), types);
    AddPhysics(*engine);
    nav = &AddNavigation(*engine);
    BuildHouse(*engine, 10, 6.0f);
    nav->Rebuild();
    for (int i = 0; i < count; ++i) {
      SceneObject& o = engine->CreateObject("Resident");
      o.transform().SetPosition(RandomPoint());
      auto* a = o.AddComponent<NavAgent>();
      a->radius = 0.3f;
      a->speed = 2.0f;
      a->SetDestination(RandomPoint());
      agents.push_back(a);
    }
  }
  glm::vec3 RandomPoint() {
    for (;;) {
      auto p = nav->SamplePosition({rng.Range(-29, 29), 0, rng.Range(-29, 29)}, 0.5f);
      if (p) return *p;
    }
  }
  void Update() {
    nav->UpdateNavigation(1.0f / 60.0f);
    for (NavAgent* a : agents)
      if (a->remainingDistance() < 0.1f) a->SetDestination(RandomPoint());
  }
  // Pairs of agents standing more than a quarter of their touching distance inside one another: how
  // well they keep clear of one another.
  int Overlaps() const {
    int n = 0;
    for (std::size_t i = 0; i < agents.size(); ++i)
      for (std::size_t j = i + 1; j < agents.size(); ++j) {
        const glm::vec3 d = agents[i]->transform().position() - agents[j]->transform().position();
        const float touch = agents[i]->radius + agents[j]->radius;
        if (d.x * d.x + d.z * d.z < 0.5625f * touch * touch) ++n;
      }
    return n;
  }
};

void BM_CrowdUpdate(benchmark::State& state) {
  Crowd crowd(static_cast<int>(state.range(0)));
  for (int i = 0; i < 120; ++i) crowd.Update();  // paths found, everyone under way
  for (auto _ : state) crowd.Update();
  state.counters["agents"] = static_cast<double>(crowd.nav->agentCount());
  // Pairs found deep inside one another at the end: what the cheaper steering of large crowds
  // gives up for its speed.
  state.counters["overlaps"] = crowd.Overlaps();
  state.SetItemsProcessed(state.iterations() * state.range(0));  // agent updates per second
}
BENCHMARK(BM_CrowdUpdate)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
