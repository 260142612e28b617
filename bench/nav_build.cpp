// Building the navigation mesh of a 30 m x 30 m house from its static colliders: a floor, a
// 6 x 6 grid of rooms whose inner walls have doorways, and furniture, 200 wall and furniture
// boxes in all. This is what a scene load does. Target: 20 ms or less.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace engine;

struct Lcg {
  uint32_t state = 99;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct House {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  std::unique_ptr<Engine> engine;
  NavigationWorld* nav = nullptr;
  int boxes = 0;

  House() {
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    engine = std::make_unique<Engine>(std::move(config), types);
    AddPhysics(*engine);
    nav = &AddNavigation(*engine);
    auto box = [this](glm::vec3 at, glm::vec3 size, float yaw = 0.0f) {
      SceneObject& o = engine->CreateObject("Box");
      o.SetStatic(true);
      o.transform().SetPosition(at);
      o.transform().SetEulerAngles({0, yaw, 0});
      o.AddComponent<BoxCollider>()->size = size;
      ++boxes;
    };
    const int rooms = 6;
    const float room = 5.0f, half = 15.0f, door = 1.2f, wall = 0.2f;
    box({0, -0.5f, 0}, {30, 1, 30});
    boxes = 0;  // the floor is not counted among the 200
    for (int line = 0; line <= rooms; ++line) {
      const float c = -half + static_cast<float>(line) * room;
      for (int seg = 0; seg < rooms; ++seg) {
        const float start = -half + static_cast<float>(seg) * room;
        if (line == 0 || line == rooms) {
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
    Lcg rng;
    while (boxes < 200)
      box({rng.Range(-14, 14), 0.4f, rng.Range(-14, 14)}, {rng.Range(0.5f, 1.5f), 0.8f, 0.6f},
          rng.Range(0, 90));
  }
};

void BM_NavMeshBuild(benchmark::State& state) {
  House house;
  bool built = false;
  for (auto _ : state) built = house.nav->Rebuild();
  state.counters["boxes"] = house.boxes;
  state.counters["built"] = built ? 1 : 0;
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
