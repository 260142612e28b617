// Patrolling residents on a large navigation mesh: the cost of one engine frame with 6, 100 and
// 1000 residents, each walking its own triangle of three waypoint volumes with short waits.
// Reports the frame time and the time per resident per frame (target: <= 2 us on one core,
// growing about linearly with the number of residents).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation_world.h"
#include "game/core/global.h"
#include "game/residents/npc_controller.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kCell = 6.0f;  // [Units: units] each resident's patch of floor

std::string Num(float v) {
  return std::to_string(v);
}

// A floor large enough for `count` patches, and per patch a resident with three waypoints.
std::string HouseJson(int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float size = static_cast<float>(side) * kCell + 4.0f;
  std::string objects = R"({"name": "Floor", "static": true, "transform": {"position": [)" +
                        Num(size / 2 - 2) + ", -0.5, " + Num(size / 2 - 2) +
                        R"(]}, "components": [{"type": "BoxCollider", "size": [)" + Num(size) +
                        ", 1, " + Num(size) + R"(]}]}, {"name": "Burglar",
                        "transform": {"position": [-1000, 0, -1000]}})";
  const auto waypoint = [](const std::string& name, float x, float z) {
    return R"(, {"name": ")" + name + R"(", "transform": {"position": [)" + Num(x) + ", 0, " +
           Num(z) + R"(]}, "components": [{"type": "BoxCollider", "isTrigger": true,
           "size": [1, 2, 1], "center": [0, 1, 0]}, {"type": "StateDetection"}]})";
  };
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side) * kCell + 1.0f;
    const float z = static_cast<float>(i / side) * kCell + 1.0f;
    const std::string id = std::to_string(i);
    objects += waypoint("A" + id, x + 3, z) + waypoint("B" + id, x + 3, z + 3) +
               waypoint("C" + id, x, z + 3);
    objects += R"(, {"name": "R)" + id + R"(", "transform": {"position": [)" + Num(x) + ", 0, " +
               Num(z) + R"(]}, "components": [
        {"type": "NavAgent", "speed": 2, "acceleration": 20, "radius": 0.3},
        {"type": "AnimationController", "controller": {"parameters": [
          {"name": "stay", "type": "bool"}, {"name": "walking", "type": "bool"},
          {"name": "run", "type": "bool"}], "states": [{"name": "idle"}]}},
        {"type": "NpcController", "Player": "Burglar", "time": [0.2, 0.3, 0.4],
         "targetObjects": ["A)" +
               id + R"(", "B)" + id + R"(", "C)" + id + R"("]}],
        "children": [{"name": "Bot", "tag": "bot", "transform": {"position": [0, 1, 0]},
          "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.3}]}]})";
  }
  return R"({"objects": [)" + objects + "]}";
}

void BM_PatrollingResidents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  game::core::Global::ResetStatics();
  auto types = burglar::CreateTypeRegistry();
  burglar::GameEngine game =
      burglar::CreateEngine(*types, engine::Services{}, burglar::DefaultContentDir());
  engine::Engine& world = *game.engine;
  const engine::LoadResult loaded = world.LoadSceneFromText(HouseJson(count), "residents", 1);
  if (!loaded.ok) {
    state.SkipWithError(loaded.error.ToString().c_str());
    return;
  }
  for (int i = 0; i < 180; ++i) world.Step(kFrame);  // every resident under way

  for (auto _ : state) world.Step(kFrame);

  // Every resident should have started legs of its patrol by now.
  int patrolling = 0;
  for (auto* npc : world.FindAll<game::residents::NpcController>())
    patrolling += npc->targetNow ? 1 : 0;
  state.counters["patrolling"] = patrolling;
  state.counters["residents"] = count;
  state.counters["per_resident"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PatrollingResidents)->Arg(6)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
