/*
 * Builds a walled floor from generated JSON, fills it with walkers and loot triggers at seeded
 * random points, and times engine steps over it. RunBenchWorkload places things in a fixed order,
 * because every pick advances one random sequence: residents with their loops, then loot, then the
 * player. LoopWalker follows navigation paths through a CharacterMover on each physics step, while
 * the LootCounter objects share one counter local to RunBenchWorkload. Setup, warm-up and timed
 * frames are kept apart so that the per-frame figures cover only the timed steps.
 */
#include "app/bench_workload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include <fmt/format.h>

#include "app/engine_setup.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/allocation_count.h"
#include "engine/platform/seeded_random.h"
#include "engine/scene/behaviour.h"
#include "engine/setup/media_module.h"

namespace burglar {

namespace {

constexpr float kFrame = 1.0f / 60.0f;  // [Units: s] one frame, one physics step
constexpr float kResidentSpeed = 1.5f;  // [Units: world units / s]
constexpr float kPlayerSpeed = 4.0f;    // [Units: world units / s]
constexpr float kGravity = 9.81f;       // [Units: world units / s^2]
constexpr float kCapsuleRadius = 0.4f;  // [Units: world units]
constexpr float kCapsuleHeight = 1.8f;  // [Units: world units]
constexpr float kHalfFloor = 40.0f;     // [Units: world units] the floor is 80 x 80
constexpr int kLootLayer = 8;
constexpr int kResidentLayer = 9;
constexpr int kPlayerLayer = 10;

struct Wall {
  float x, z, halfX, halfZ;  // [Units: world units] centre and half extents on the floor
};
// The first four enclose the floor: a centre at -40.5 with half extent 0.5 spans -41 to -40, so
// the inner face meets the floor's edge. The other five divide the inside.
constexpr Wall kWalls[] = {
    {0, -40.5f, 41, 0.5f}, {0, 40.5f, 41, 0.5f}, {-40.5f, 0, 0.5f, 41},
    {40.5f, 0, 0.5f, 41},  {-15, -10, 15, 0.5f}, {14, 10, 0.5f, 15},
    {-10, 18, 10, 0.5f},   {26, -20, 0.5f, 10},  {-26, 6, 0.5f, 8},
};
constexpr float kWallHeight = 3.0f;  // [Units: world units]

// Doubled braces are fmt escapes for literal JSON braces; the final return is not formatted, so
// its braces are single. The floor box is 1 thick and centred at y -0.5, which puts its top at y
// 0, and the walls, centred at half their height, stand on it.
std::string HouseJson() {
  std::string objects = fmt::format(
      R"({{"name": "Floor", "static": true, "transform": {{"position": [0, -0.5, 0]}},
        "components": [{{"type": "BoxCollider", "size": [{0}, 1, {0}]}},
                       {{"type": "NavMeshSettings", "agentRadius": {1}, "agentHeight": {2}}}]}})",
      2.0f * kHalfFloor, kCapsuleRadius, kCapsuleHeight);
  int index = 0;
  for (const Wall& w : kWalls) {
    objects += fmt::format(
        R"(, {{"name": "Wall{}", "static": true, "transform": {{"position": [{}, {}, {}]}},
          "components": [{{"type": "BoxCollider", "size": [{}, {}, {}]}}]}})",
        index++, w.x, kWallHeight / 2, w.z, 2 * w.halfX, kWallHeight, 2 * w.halfZ);
  }
  return R"({"objects": [)" + objects + "]}";
}

// Walks its object round a loop of points along navigation-mesh paths through its character
// mover, falling under gravity. A walker held up (by another walker, say) for a second goes on
// to the next point of its loop.
class LoopWalker final : public engine::Behaviour {
 public:
  std::vector<glm::vec3> loop;
  float speed = kResidentSpeed;

 protected:
  void OnStart() override {
    mover_ = object().GetComponent<engine::CharacterMover>();
    nav_ = engine().Get<engine::NavigationWorld>();
    checkPosition_ = transform().position();
  }

  void OnPhysicsStep() override {
    // The loop must not be empty, since its size is the divisor when the next point is chosen
    // below.
    if (!mover_ || !nav_ || loop.empty()) return;
    const float dt = time().deltaTime;
    const glm::vec3 at = transform().position();
    checkTime_ += dt;
    if (checkTime_ >= 1.0f) {
      // Stuck means less than a quarter of the distance a free walk covers in a second: under
      // 0.375 units for a resident at speed 1.5. Moving corner_ to the path's end makes the code
      // below choose the next point.
      const bool stuck = glm::distance(at, checkPosition_) < 0.25f * speed;
      checkTime_ = 0.0f;
      checkPosition_ = at;
      if (stuck) corner_ = path_.size();
    }
    while (corner_ < path_.size() && Flat(path_[corner_] - at) < 0.15f) ++corner_;
    // Reached when a path is used up or given up. If path_ is empty after the search, corner_ is
    // at its end again, so the walker makes no horizontal move in this step and tries the
    // following point in the next one.
    if (corner_ >= path_.size()) {
      next_ = (next_ + 1) % loop.size();
      nav_->FindPath(at, loop[next_], path_);
      corner_ = 0;
      while (corner_ < path_.size() && Flat(path_[corner_] - at) < 0.15f) ++corner_;
    }
    glm::vec3 step(0.0f);
    if (corner_ < path_.size()) {
      const glm::vec3 to(path_[corner_].x - at.x, 0.0f, path_[corner_].z - at.z);
      const float distance = glm::length(to);
      // Capping the step at the distance left keeps the walker from passing the corner, and the
      // length check avoids dividing by zero. At speed 1.5 and a dt of 1/60 s a full step is 0.025
      // units.
      if (distance > 1e-4f) step = to / distance * std::min(speed * dt, distance);
    }
    // On the ground the fall speed is 1 rather than 0, so each step still presses the mover about
    // 0.017 units down against the floor. In the air it grows by about 0.16 per step of 1/60 s.
    fallSpeed_ = mover_->isGrounded() ? 1.0f : fallSpeed_ + kGravity * dt;
    step.y = -fallSpeed_ * dt;
    mover_->Move(step);
  }

 private:
  // Length on the floor plane only, so a height difference between the walker and a path corner
  // does not keep the corner from counting as reached.
  static float Flat(glm::vec3 v) { return std::hypot(v.x, v.z); }

  engine::CharacterMover* mover_ = nullptr;
  engine::NavigationWorld* nav_ = nullptr;
  std::vector<glm::vec3> path_;
  // Index into path_ of the corner being walked to. Equal to path_.size() when there is nothing
  // left to walk, which also holds at the start, so the first physics step searches for a path.
  size_t corner_ = 0;
  size_t next_ = 0;
  float fallSpeed_ = 0.0f;
  // Time since the last stuck check; checkPosition_ is where the walker stood at that check.
  float checkTime_ = 0.0f;
  glm::vec3 checkPosition_{0.0f};
};

// Counts the player's entries into its volume.
class LootCounter final : public engine::Behaviour {
 public:
  // Not owned: the loot volumes point at one shared counter. Null turns counting off.
  int* entries = nullptr;

 protected:
  void OnTriggerEnter(engine::Collider& other) override {
    if (entries && other.object().CompareTag("Player")) ++*entries;
  }
};

engine::SceneObject& AddWalker(engine::Engine& world, const std::string& name, glm::vec3 at,
                               int layer, float speed, std::vector<glm::vec3> loop) {
  engine::SceneObject& o = world.CreateObject(name);
  o.SetLayer(layer);
  o.transform().SetPosition(at);
  auto* mover = o.AddComponent<engine::CharacterMover>();
  mover->radius = kCapsuleRadius;
  mover->height = kCapsuleHeight;
  // Raising the centre by half the height, 0.9, puts the object's position at the capsule's feet,
  // so a point on the floor can be used as a position directly.
  mover->center = glm::vec3(0.0f, kCapsuleHeight / 2, 0.0f);
  auto* walker = o.AddComponent<LoopWalker>();
  walker->speed = speed;
  walker->loop = std::move(loop);
  return o;
}

// Random points of the floor from which a path leads to the middle of the house.
class PointPicker {
 public:
  // Keeps a reference to nav, which must outlive the picker. If no point is sampled near the
  // origin, middle_ stays the origin itself.
  PointPicker(const engine::NavigationWorld& nav, uint64_t seed) : nav_(nav), random_(seed) {
    if (auto middle = nav.SamplePosition(glm::vec3(0.0f), 1.0f)) middle_ = *middle;
  }

  // Draws until a guess lands on the mesh near floor level and connects to the middle, and gives
  // up with nullopt after 1000 guesses. The number of draws varies, so a changed wall or test also
  // shifts the points picked afterwards.
  std::optional<glm::vec3> Next() {
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const glm::vec3 guess(random_.Range(-kHalfFloor, kHalfFloor), 0.0f,
                            random_.Range(-kHalfFloor, kHalfFloor));
      auto p = nav_.SamplePosition(guess, 0.5f);
      if (p && std::abs(p->y) < 0.5f && nav_.IsReachable(middle_, *p)) return p;
    }
    return std::nullopt;
  }

 private:
  const engine::NavigationWorld& nav_;
  engine::SeededRandom random_;
  glm::vec3 middle_{0.0f};
};

// The loot in the order a walker from `start` visits it, always going to the nearest left.
std::vector<glm::vec3> NearestFirstTour(glm::vec3 start, std::vector<glm::vec3> points) {
  // From x 0 with points at 1, 5 and -2 the tour is 1, -2, 5: once at 1, the point -2 is 3 away
  // and 5 is 4 away. The points come in by value because the loop erases them as it goes.
  std::vector<glm::vec3> tour;
  glm::vec3 at = start;
  while (!points.empty()) {
    auto nearest = std::min_element(points.begin(), points.end(), [at](auto a, auto b) {
      return glm::distance(a, at) < glm::distance(b, at);
    });
    at = *nearest;
    tour.push_back(at);
    points.erase(nearest);
  }
  return tour;
}

// Takes a copy because nth_element reorders it. The index is rounded down: with four values and a
// share of 0.5 it is 1, the second smallest. No values give 0.
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  const auto k = static_cast<size_t>(share * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
}

}  // namespace

// On an error the measured figures keep their defaults, so a caller must check result.error before
// reading them.
BenchResult RunBenchWorkload(const BenchOptions& options) {
  using Clock = std::chrono::steady_clock;
  BenchResult result;
  result.residents = options.residents;
  result.frames = options.frames;
  if (options.residents < 0 || options.residents > 100000) {
    result.error = fmt::format("--residents {} is out of range 0..100000", options.residents);
    return result;
  }
  if (options.frames < 1) {
    result.error = fmt::format("--frames {} must be at least 1", options.frames);
    return result;
  }

  const Clock::time_point setupStart = Clock::now();
  engine::StderrDiagnostics diagnostics(/*quiet=*/true);
  engine::Services services;
  services.diagnostics = &diagnostics;
  auto types = CreateTypeRegistry();
  engine::EngineConfig config;
  config.services = services;
  // The same length is passed to world.Step below, which gives one physics step per frame.
  config.fixedDeltaTime = kFrame;
  engine::Engine world(std::move(config), *types);
  engine::PhysicsWorld& physics = engine::AddPhysics(world);
  engine::NavigationWorld& nav = engine::AddNavigation(world);
  engine::AddMediaSubsystems(world, nullptr);
  // Ignoring these pairs leaves the player as the only walker that can set off loot, and lets
  // residents and the player pass through each other. Residents still block one another.
  physics.IgnoreLayerCollision(kLootLayer, kResidentLayer);
  physics.IgnoreLayerCollision(kLootLayer, kLootLayer);
  physics.IgnoreLayerCollision(kResidentLayer, kPlayerLayer);

  const engine::LoadResult loaded = world.LoadSceneFromText(HouseJson(), "bench house", 1);
  if (!loaded) {
    result.error = loaded.error.ToString();
    return result;
  }
  if (!nav.hasNavMesh()) {
    result.error = "the bench house has no navigation mesh";
    return result;
  }

  PointPicker picker(nav, options.seed);
  // A failed pick records the error and returns the origin, so callers need no check of their own;
  // the placing loops see the error and stop before their next round.
  auto pick = [&picker, &result]() {
    auto p = picker.Next();
    if (!p) result.error = "no reachable point found on the floor";
    return p.value_or(glm::vec3(0.0f));
  };
  // A large workload takes minutes; it says how far it has come, on the side.
  std::ostream* progress =
      options.residents >= kBenchProgressResidents ? options.progress : nullptr;
  auto report = [progress](const std::string& line) {
    if (progress) *progress << "bench: " << line << std::endl;
  };
  // Keeps each starting point beside its resident for the count of moved residents at the end.
  std::vector<std::pair<engine::Ref<engine::SceneObject>, glm::vec3>> residents;
  for (int i = 0; i < options.residents && result.error.empty(); ++i) {
    if (i > 0 && i % kBenchProgressResidents == 0)
      report(fmt::format("{} of {} residents placed", i, options.residents));
    const glm::vec3 start = pick();
    std::vector<glm::vec3> loop;
    for (int k = 0; k < 4; ++k) loop.push_back(pick());
    residents.emplace_back(&AddWalker(world, fmt::format("Resident{}", i), start, kResidentLayer,
                                      kResidentSpeed, std::move(loop)),
                           start);
  }
  int entries = 0;
  std::vector<glm::vec3> loot;
  for (int i = 0; i < kBenchLootCount && result.error.empty(); ++i) {
    const glm::vec3 at = pick();
    engine::SceneObject& o = world.CreateObject(fmt::format("Loot{}", i));
    o.SetLayer(kLootLayer);
    o.transform().SetPosition(at);
    auto* volume = o.AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    volume->size = glm::vec3(1.0f, 2.0f, 1.0f);
    // A height of 2 centred at 1 makes the volume reach from the floor up to 2 units above it.
    volume->center = glm::vec3(0.0f, 1.0f, 0.0f);
    o.AddComponent<LootCounter>()->entries = &entries;
    loot.push_back(at);
  }
  const glm::vec3 playerStart = pick();
  // Catches a failed pick from either loop or for the player before the player is created.
  if (!result.error.empty()) return result;
  AddWalker(world, "Player", playerStart, kPlayerLayer, kPlayerSpeed,
            NearestFirstTour(playerStart, loot))
      .SetTag("Player");
  result.setupMilliseconds =
      std::chrono::duration<double, std::milli>(Clock::now() - setupStart).count();

  report(
      fmt::format("{} residents placed; {} warm-up frames", options.residents, kBenchWarmupFrames));
  // Walkers search for their first paths here, which keeps that burst out of the timed figures.
  for (int i = 0; i < kBenchWarmupFrames; ++i) world.Step(kFrame);
  std::vector<double> frameMicroseconds;
  // Reserving up front keeps push_back from allocating inside the metered loop.
  frameMicroseconds.reserve(static_cast<size_t>(options.frames));
  if (options.beforeTimedFrames) options.beforeTimedFrames();
  // Started after the reserve and the callback, so that neither adds to the count.
  const engine::AllocationMeter allocations;
  uint64_t reportAllocations = 0;  // the progress lines' own, left out of the frames' count
  for (int i = 0; i < options.frames; ++i) {
    if (i % 60 == 0) {
      // The line is formatted even when progress is null, so its allocations are metered here and
      // subtracted later in either case.
      const engine::AllocationMeter reporting;
      report(fmt::format("frame {} of {}", i, options.frames));
      reportAllocations += reporting.count();
    }
    // Read after the report, so that writing a progress line does not count as frame time.
    const Clock::time_point start = Clock::now();
    world.Step(kFrame);
    frameMicroseconds.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  // The count is read before the Percentile calls, whose copies would otherwise be added to it.
  result.allocationsPerFrame = static_cast<double>(allocations.count() - reportAllocations) /
                               static_cast<double>(options.frames);
  double sum = 0.0;
  for (double us : frameMicroseconds) sum += us;
  // There is at least one frame, as checked at the top, so this division and the max_element below
  // are valid.
  result.meanMicroseconds = sum / static_cast<double>(frameMicroseconds.size());
  result.p50Microseconds = Percentile(frameMicroseconds, 0.5);
  result.maxMicroseconds = *std::max_element(frameMicroseconds.begin(), frameMicroseconds.end());
  result.lootEntries = entries;
  for (const auto& [resident, start] : residents)
    if (resident && glm::distance(resident->transform().position(), start) > 1.0f)
      ++result.residentsMoved;
  return result;
}

std::string FormatBenchResult(const BenchResult& r) {
  return fmt::format(
      "N={} us/frame mean={:.1f} p50={:.1f} max={:.1f} setup_ms={:.1f} loot={} allocs/frame={:.2f}",
      r.residents, r.meanMicroseconds, r.p50Microseconds, r.maxMicroseconds, r.setupMilliseconds,
      r.lootEntries, r.allocationsPerFrame);
}

int RunBench(const BenchOptions& options, std::ostream& out, std::ostream& err) {
  BenchOptions withProgress = options;
  // Progress falls back to err, so out carries only the result line. Below 1000 residents nothing
  // is reported anyway.
  if (!withProgress.progress) withProgress.progress = &err;
  const BenchResult result = RunBenchWorkload(withProgress);
  if (!result.error.empty()) {
    err << "burglar: bench: " << result.error << "\n";
    return 1;
  }
  out << FormatBenchResult(result) << "\n";
  return 0;
}

}  // namespace burglar
