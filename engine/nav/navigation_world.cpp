#include "engine/nav/navigation_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/nav/crowd.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_settings.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

// How far from the mesh an agent may stand to be placed on it, and how far a destination or a
// query point may lie from it.
constexpr glm::vec3 kPlaceExtents(1.0f, 2.0f, 1.0f);
constexpr glm::vec3 kDestinationExtents(10.0f, 10.0f, 10.0f);
constexpr glm::vec3 kQueryExtents(1.0f, 2.0f, 1.0f);
constexpr glm::vec3 kSnappedExtents(0.1f, 0.5f, 0.1f);  // around a point found on the mesh
constexpr float kArrived = 0.05f;    // [Units: world units] nearer than this counts as there
constexpr float kCreepSpeed = 0.2f;  // [Units: world units / s] braking never goes below this
constexpr int kInitialCapacity = 64;

std::string Vec(glm::vec3 v) {
  return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z);
}

nav::AgentParams ParamsOf(const NavAgent& a) {
  return {a.radius, a.height, a.speed, a.acceleration};
}

float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

// The smallest turn worth making [degrees], and its sine.
constexpr float kLeastTurn = 1e-3f;
constexpr float kSinLeastTurn = 1.7453292e-5f;

// The turn about the vertical by at most `most` degrees that brings rotation `q`'s forward
// toward the flat direction `toward` (positive yaw turns +Z toward +X); the identity (no turn
// about Y) when less than kLeastTurn is left to turn.
glm::quat TurnByAngles(glm::quat q, glm::vec2 toward, float most) {
  const glm::vec3 facing = q * glm::vec3(0, 0, 1);
  const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
  const float want = glm::degrees(std::atan2(toward.x, toward.y));
  const float turn = std::clamp(DeltaAngle(yaw, want), -most, most);
  if (std::abs(turn) <= kLeastTurn) return glm::quat(1, 0, 0, 0);
  return glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
}

}  // namespace

struct NavigationWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  Engine& engine;
  std::unique_ptr<nav::NavMesh> mesh;
  std::unique_ptr<nav::Crowd> crowd;
  std::vector<Ref<NavAgent>> agents;    // enabled agents, in the order they were enabled
  std::vector<Ref<NavAgent>> snapshot;  // reused by each update
  float buildMs = 0.0f;
  MeshSource source = MeshSource::kNone;
  std::string bakeProblem;
  uint64_t sourceHash = 0;
  std::vector<glm::vec3> reachScratch;  // IsReachable's path, kept for the next call

  void Register(NavAgent& a) {
    if (a.registered_) return;
    a.registered_ = true;
    agents.emplace_back(&a);
    // Not told yet if it misses the mesh: a scene being loaded gets its own mesh first.
    Place(a, a.transform().position(), false);
  }

  void Unregister(NavAgent& a) {
    if (!a.registered_) return;
    Leave(a);
    a.registered_ = false;
    a.velocity_ = a.desiredVelocity_ = glm::vec3(0.0f);
    std::erase_if(agents, [&a](const Ref<NavAgent>& r) { return r.get() == &a || !r; });
  }

  void Leave(NavAgent& a) {
    if (crowd && a.crowdIndex_ >= 0) crowd->Remove(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.onMesh_ = false;
  }

  void Report(NavAgent& a, glm::vec3 at) {
    if (a.offMeshReported_) return;
    a.offMeshReported_ = true;
    const std::string why =
        mesh ? "is not on or near the navigation mesh at " + Vec(at) : "has no navigation mesh";
    engine.diagnostics().Warn("NavAgent on '" + a.object().path() + "' " + why +
                              "; it stands still");
  }

  // The same turn as TurnByAngles, from the dot and cross products of the facing and the
  // motion: no trigonometry but the agent's (cached) largest step, as this runs for every agent
  // each update. The turn returned need not be of unit length (SetRotation normalizes).
  static glm::quat TurnToward(NavAgent& a, glm::quat q, glm::vec2 toward, float most) {
    const glm::vec3 facing = q * glm::vec3(0, 0, 1);
    const float norm2 = (facing.x * facing.x + facing.z * facing.z) * glm::dot(toward, toward);
    if (!(norm2 > 1e-24f) || !(most < 90.0f)) return TurnByAngles(q, toward, most);
    if (most <= kLeastTurn) return glm::quat(1, 0, 0, 0);
    if (most != a.turnStep_) {
      const float half = glm::radians(most) * 0.5f;
      a.turnStep_ = most;
      a.turnStepSin_ = std::sin(2.0f * half);
      a.turnStepHalfCos_ = std::cos(half);
      a.turnStepHalfSin_ = std::sin(half);
    }
    // |facing| |toward| times the cosine and the sine (positive toward +X) of the turn left.
    const float dot = facing.x * toward.x + facing.z * toward.y;
    const float cross = facing.z * toward.x - facing.x * toward.y;
    if (dot > 0.0f && cross * cross <= kSinLeastTurn * kSinLeastTurn * norm2)
      return glm::quat(1, 0, 0, 0);
    // Farther than one step (below a right angle, so the sine tells): a whole step.
    if (dot <= 0.0f || cross * cross > a.turnStepSin_ * a.turnStepSin_ * norm2)
      return glm::quat(a.turnStepHalfCos_, 0, std::copysign(a.turnStepHalfSin_, cross), 0);
    // Within one step: all the way. (|f||t| + f.t, f x t) is that turn's half angle, scaled.
    return glm::quat(std::sqrt(norm2) + dot, 0, cross, 0);
  }

  // Sends the crowd's agent toward a destination already snapped onto the mesh: its polygon is
  // looked up close around it (a wide search costs far more), the wide one kept for a miss.
  bool Target(int index, glm::vec3 snapped) {
    return crowd->SetTarget(index, snapped, kSnappedExtents) ||
           crowd->SetTarget(index, snapped, kDestinationExtents);
  }

  // Puts the agent on the mesh near `at`, moving its object onto the mesh surface.
  bool Place(NavAgent& a, glm::vec3 at, bool report = true) {
    Leave(a);
    a.placedChanges_ = UINT64_MAX;  // placedAt_ need not be where the object stands
    if (!mesh) {
      a.placedAt_ = at;
      return false;
    }
    if (crowd->count() >= crowd->capacity()) Grow();
    const int index = crowd->Add(at, ParamsOf(a), kPlaceExtents);
    if (index < 0) {
      a.placedAt_ = at;
      if (report) Report(a, at);
      return false;
    }
    a.crowdIndex_ = index;
    a.onMesh_ = true;
    a.offMeshReported_ = false;
    a.appliedParams_ = {a.speed, a.acceleration, a.radius, a.height};
    a.holding_ = false;
    a.transform().SetPosition(crowd->State(index).position);
    a.placedAt_ = a.transform().position();
    if (a.hasPath_ && !a.arrived_ && !Target(index, a.destination_)) a.hasPath_ = false;
    if (!a.hasPath_ || a.arrived_) Hold(a);
    return true;
  }

  void Hold(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && !a.holding_) crowd->Hold(a.crowdIndex_);
    a.holding_ = true;
  }

  // A full crowd is rebuilt with room for twice as many; agents keep their places and targets.
  void Grow() {
    const int capacity = crowd ? crowd->capacity() * 2 : kInitialCapacity;
    std::vector<std::pair<NavAgent*, glm::vec3>> placed;
    for (const Ref<NavAgent>& r : agents)
      if (r && r->crowdIndex_ >= 0)
        placed.emplace_back(r.get(), crowd->State(r->crowdIndex_).position);
    for (auto& [agent, pos] : placed) agent->crowdIndex_ = -1;
    crowd = std::make_unique<nav::Crowd>(*mesh, capacity);
    for (auto& [agent, pos] : placed) {
      const int index = crowd->Add(pos, ParamsOf(*agent), kPlaceExtents);
      agent->crowdIndex_ = index;
      agent->onMesh_ = index >= 0;
      agent->holding_ = false;
      if (index < 0) continue;
      if (agent->hasPath_ && !agent->arrived_ && !agent->isStopped)
        Target(index, agent->destination_);
      else
        Hold(*agent);
    }
  }

  bool SetDestination(NavAgent& a, glm::vec3 target) {
    if (!mesh || a.crowdIndex_ < 0) return false;
    auto snapped = mesh->Nearest(target, kDestinationExtents);
    if (!snapped) return false;
    if (a.hasPath_ && !a.arrived_ && glm::distance(*snapped, a.destination_) < 1e-4f) return true;
    a.destination_ = *snapped;
    a.hasPath_ = true;
    a.arrived_ = false;
    a.remainingDistance_ = glm::distance(a.transform().position(), *snapped);
    // Already there: the agent asks for no motion at all.
    if (a.remainingDistance_ <= std::max(a.stoppingDistance, kArrived)) {
      a.arrived_ = true;
      Hold(a);
      return true;
    }
    if (!a.isStopped) {
      if (!Target(a.crowdIndex_, *snapped)) {
        a.hasPath_ = false;
        return false;
      }
      a.holding_ = false;
      // The new destination is asked for at once: until the next update steers, a standing
      // agent's desired velocity points straight at it (behaviours read it in the same frame).
      glm::vec3 toward = *snapped - a.transform().position();
      toward.y = 0.0f;
      if (glm::length(a.desiredVelocity_) < 1e-6f && glm::length(toward) > 1e-6f)
        a.desiredVelocity_ = glm::normalize(toward) * a.speed;
    }
    return true;
  }

  void ResetPath(NavAgent& a) {
    a.hasPath_ = false;
    a.arrived_ = false;
    a.remainingDistance_ = 0.0f;
    if (a.crowdIndex_ >= 0) {
      a.holding_ = false;
      Hold(a);
    }
  }

  // No mesh until the next build; agents stay where they stand.
  void Drop() {
    crowd.reset();
    mesh.reset();
    for (const Ref<NavAgent>& r : agents)
      if (r) {
        r->crowdIndex_ = -1;
        r->onMesh_ = false;
      }
  }

  // Scene loads take the bake beside the scene's file when it is up to date (`useBake`).
  bool Rebuild(bool useBake) {
    const auto start = std::chrono::steady_clock::now();
    Drop();
    std::vector<glm::vec3> triangles;
    for (Collider* c : engine.FindAll<Collider>()) {
      if (!c->isActiveAndEnabled() || c->isTrigger || !c->object().isStatic() ||
          dynamic_cast<const CharacterMover*>(c))
        continue;
      c->AppendWorldTriangles(triangles);
    }
    nav::BuildSettings settings;
    if (const NavMeshSettings* s = engine.FindFirst<NavMeshSettings>()) {
      settings.agentRadius = s->agentRadius;
      settings.agentHeight = s->agentHeight;
      settings.agentClimb = s->agentClimb;
      settings.agentMaxSlope = s->agentMaxSlope;
      settings.cellSize = s->cellSize;
      settings.cellHeight = s->cellHeight;
      settings.minRegionArea = s->minRegionArea;
    }
    sourceHash = nav::SourceHash(triangles, settings);
    source = MeshSource::kNone;
    bakeProblem.clear();
    const std::filesystem::path& sceneFile = engine.activeSceneFile();
    if (useBake && !sceneFile.empty()) {
      nav::BakeRead bake = nav::ReadBake(nav::BakePathFor(sceneFile), sourceHash, settings);
      mesh = std::move(bake.mesh);
      bakeProblem = std::move(bake.problem);
      if (mesh) source = MeshSource::kBake;
    }
    std::string error;
    nav::BuildStats stats;
    if (!mesh) mesh = nav::NavMesh::Build(triangles, settings, &error, &stats);
    buildMs =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!mesh) {
      bakeProblem.clear();  // nothing to bake
      engine.diagnostics().Info(
          fmt::format("navigation mesh: none built ({}; {} triangles)", error, stats.triangles));
    } else if (source == MeshSource::kBake) {
      engine.diagnostics().Info(fmt::format("navigation mesh loaded in {:.2f} ms: {} polygons",
                                            buildMs, mesh->polygonCount()));
    } else {
      source = MeshSource::kBuilt;
      if (!bakeProblem.empty())
        engine.diagnostics().Warn(fmt::format(
            "navigation mesh bake {} is {}: built at load in {:.2f} ms (`burglar bake-navmesh` "
            "writes it)",
            nav::BakePathFor(sceneFile).string(), bakeProblem, buildMs));
      engine.diagnostics().Info(
          fmt::format("navigation mesh built in {:.2f} ms: {} polygons from {} triangles", buildMs,
                      stats.polygons, stats.triangles));
    }
    if (mesh)
      crowd = std::make_unique<nav::Crowd>(
          *mesh, std::max(kInitialCapacity, static_cast<int>(agents.size()) * 2));
    std::erase_if(agents, [](const Ref<NavAgent>& r) { return !r; });
    const std::vector<Ref<NavAgent>> placing = agents;
    for (const Ref<NavAgent>& r : placing) {
      if (!r) continue;
      r->offMeshReported_ = false;
      r->hasPath_ = false;
      r->arrived_ = false;
      if (!Place(*r, r->transform().position()) && !mesh) Report(*r, r->transform().position());
    }
    return mesh != nullptr;
  }

  void Update(float dt) {
    std::erase_if(agents, [](const Ref<NavAgent>& r) { return !r; });
    if (!mesh) {
      for (const Ref<NavAgent>& r : agents) Report(*r, r->transform().position());
      return;
    }
    // 1. What code changed since the last update: moved objects, settings, stop and resume.
    // (A copy: placing an agent may run hooks that enable or disable others.)
    snapshot.assign(agents.begin(), agents.end());
    for (const Ref<NavAgent>& r : snapshot) {
      NavAgent* const agent = r.get();
      if (!agent) continue;
      NavAgent& a = *agent;
      const Transform& placed = a.transform();
      const bool unmoved = !placed.parent() && placed.changeCount() == a.placedChanges_;
      const glm::vec3 at = unmoved ? a.placedAt_ : placed.position();
      if (a.crowdIndex_ < 0) {
        if (glm::distance(at, a.placedAt_) > 1e-4f)
          Place(a, at);
        else
          Report(a, at);  // told once
        continue;
      }
      if (!unmoved && glm::distance(at, a.placedAt_) > 1e-4f) {
        if (!Place(a, at)) continue;
      }
      // Auto-braking: no faster than lets it stop at the stopping distance with its
      // acceleration, so it comes to rest there instead of running past.
      float speed = std::max(a.speed, 0.0f);
      if (a.autoBraking && a.hasPath_ && !a.arrived_) {
        const float left = std::max(a.remainingDistance_ - a.stoppingDistance, 0.0f);
        speed = std::min(
            speed, std::max(std::sqrt(2.0f * std::max(a.acceleration, 0.0f) * left), kCreepSpeed));
      }
      const glm::vec4 params(speed, a.acceleration, a.radius, a.height);
      if (params != a.appliedParams_) {
        nav::AgentParams p = ParamsOf(a);
        p.maxSpeed = speed;
        crowd->SetParams(a.crowdIndex_, p);
        a.appliedParams_ = params;
      }
      if (a.isStopped || !a.hasPath_ || a.arrived_) {
        Hold(a);
      } else if (a.holding_) {
        if (Target(a.crowdIndex_, a.destination_))
          a.holding_ = false;
        else
          a.hasPath_ = false;
      }
    }
    // 2. Steering, avoidance and movement on the mesh.
    crowd->Update(dt);
    // 3. Objects follow their agents, turning toward their motion.
    for (const Ref<NavAgent>& r : snapshot) {
      NavAgent* const agent = r.get();
      if (!agent || agent->crowdIndex_ < 0) continue;
      NavAgent& a = *agent;
      const nav::AgentState s = crowd->State(a.crowdIndex_);
      a.velocity_ = s.velocity;
      a.desiredVelocity_ = a.holding_ && glm::length(s.desiredVelocity) < 1e-6f ? glm::vec3(0.0f)
                                                                                : s.desiredVelocity;
      if (a.hasPath_) {
        if (s.pathValid && !a.holding_) {
          if (!s.pathComplete) a.destination_ = s.target;  // the nearest reachable point
          a.remainingDistance_ = s.remainingDistance;
        } else if (s.targetFailed && !a.holding_) {
          a.hasPath_ = false;
          Hold(a);
        } else {
          a.remainingDistance_ = glm::distance(s.position, a.destination_);
        }
        if (!a.arrived_ && s.pathValid &&
            a.remainingDistance_ <= std::max(a.stoppingDistance, kArrived)) {
          a.arrived_ = true;
          Hold(a);
        }
      }
      Transform& t = a.transform();
      if (t.parent()) {
        t.SetPosition(s.position);
        a.placedAt_ = t.position();
      } else {
        // A top-level object's position is its local one: written only when it changes.
        if (t.localPosition() != s.position) t.SetPosition(s.position);
        a.placedAt_ = s.position;
      }
      const glm::vec2 flat(s.velocity.x, s.velocity.z);
      if (glm::length(flat) > 1e-3f && a.angularSpeed > 0.0f) {
        const glm::quat q = t.rotation();
        const glm::quat turn = TurnToward(a, q, flat, a.angularSpeed * dt);
        if (turn.y != 0.0f) t.SetRotation(turn * q);
      }
      a.placedChanges_ = t.parent() ? UINT64_MAX : t.changeCount();
    }
  }
};

// --- NavigationWorld ---------------------------------------------------------------------

NavigationWorld::NavigationWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  for (NavAgent* a : engine.FindAll<NavAgent>())
    if (a->isActiveAndEnabled()) impl_->Register(*a);
}

NavigationWorld::~NavigationWorld() {
  for (const Ref<NavAgent>& r : impl_->agents)
    if (r) {
      r->registered_ = false;
      r->crowdIndex_ = -1;
      r->onMesh_ = false;
    }
}

bool NavigationWorld::Rebuild() {
  return impl_->Rebuild(false);
}
NavigationWorld::MeshSource NavigationWorld::meshSource() const {
  return impl_->source;
}
const std::string& NavigationWorld::bakeProblem() const {
  return impl_->bakeProblem;
}
bool NavigationWorld::WriteBake(std::string* error) const {
  const std::filesystem::path& sceneFile = impl_->engine.activeSceneFile();
  if (!impl_->mesh || sceneFile.empty()) {
    if (error) *error = impl_->mesh ? "the scene was not loaded from a file" : "no navigation mesh";
    return false;
  }
  return nav::WriteBake(nav::BakePathFor(sceneFile), impl_->sourceHash, *impl_->mesh, error);
}

bool NavigationWorld::hasNavMesh() const {
  return impl_->mesh != nullptr;
}
float NavigationWorld::lastBuildMilliseconds() const {
  return impl_->buildMs;
}

std::vector<glm::vec3> NavigationWorld::FindPath(glm::vec3 from, glm::vec3 to) const {
  if (!impl_->mesh) return {};
  auto end = impl_->mesh->Nearest(to, kDestinationExtents);
  if (!end) return {};
  return impl_->mesh->FindPath(from, *end, kQueryExtents);
}

void NavigationWorld::FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& out) const {
  out.clear();
  if (!impl_->mesh) return;
  auto end = impl_->mesh->Nearest(to, kDestinationExtents);
  if (!end) return;
  impl_->mesh->FindPath(from, *end, kQueryExtents, out);
}

std::optional<glm::vec3> NavigationWorld::SamplePosition(glm::vec3 point, float maxDistance) const {
  if (!impl_->mesh) return std::nullopt;
  return impl_->mesh->SamplePosition(point, maxDistance);
}

bool NavigationWorld::IsReachable(glm::vec3 from, glm::vec3 to) const {
  if (!impl_->mesh) return false;
  bool complete = false;
  impl_->mesh->FindPath(from, to, kQueryExtents, impl_->reachScratch, &complete);
  return !impl_->reachScratch.empty() && complete;
}

std::size_t NavigationWorld::agentCount() const {
  return impl_->crowd ? static_cast<std::size_t>(impl_->crowd->count()) : 0u;
}

void NavigationWorld::OnSceneUnloaded() {
  impl_->Drop();
}
void NavigationWorld::OnSceneLoaded(int) {
  impl_->Rebuild(true);
}
void NavigationWorld::UpdateNavigation(float dt) {
  impl_->Update(dt);
}

NavigationWorld& AddNavigation(Engine& engine) {
  if (auto* existing = engine.Get<NavigationWorld>()) return *existing;
  return engine.AddSubsystem<NavigationWorld>(engine);
}

void RegisterNavTypes(TypeRegistry& types) {
  types.Add<NavAgent>("NavAgent");
  types.Add<NavMeshSettings>("NavMeshSettings");
}

// --- NavAgent ----------------------------------------------------------------------------

void NavAgent::Reflect(TypeBuilder<NavAgent>& t) {
  t.Field("speed", &NavAgent::speed)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height)
      .Field("autoBraking", &NavAgent::autoBraking)
      .Field("isStopped", &NavAgent::isStopped);
}

void NavAgent::OnEnable() {
  if (auto* w = engine().Get<NavigationWorld>()) w->impl_->Register(*this);
}
void NavAgent::OnDisable() {
  if (auto* w = engine().Get<NavigationWorld>()) w->impl_->Unregister(*this);
}
bool NavAgent::SetDestination(glm::vec3 target) {
  auto* w = engine().Get<NavigationWorld>();
  return w && isActiveAndEnabled() && w->impl_->SetDestination(*this, target);
}
void NavAgent::ResetPath() {
  if (auto* w = engine().Get<NavigationWorld>()) w->impl_->ResetPath(*this);
}
bool NavAgent::Warp(glm::vec3 position) {
  auto* w = engine().Get<NavigationWorld>();
  if (!w || !isActiveAndEnabled()) return false;
  hasPath_ = false;
  arrived_ = false;
  remainingDistance_ = 0.0f;
  offMeshReported_ = false;
  return w->impl_->Place(*this, position);
}

void NavMeshSettings::Reflect(TypeBuilder<NavMeshSettings>& t) {
  t.Field("agentRadius", &NavMeshSettings::agentRadius)
      .Field("agentHeight", &NavMeshSettings::agentHeight)
      .Field("agentClimb", &NavMeshSettings::agentClimb)
      .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
      .Field("cellSize", &NavMeshSettings::cellSize)
      .Field("cellHeight", &NavMeshSettings::cellHeight)
      .Field("minRegionArea", &NavMeshSettings::minRegionArea);
}

}  // namespace engine
