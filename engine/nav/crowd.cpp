#include "engine/nav/crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

namespace engine::nav {
namespace {

// The largest agent radius the crowd's neighbour grid is sized for.
constexpr float kMaxAgentRadius = 0.6f;
// Velocity sampling (avoiding one another) runs only where it can change the result
// (GateAvoidance). A crowd this large walks with cheaper steering, so that a thousand agents stay
// within a couple of milliseconds: a shorter look-around, no path shortcuts, straight at the next
// corner rather than rounding it, a coarser velocity sampling that runs only for agents closing
// on a neighbour. It goes back to the fine steering below kSmallCrowd.
constexpr int kLargeCrowd = 128;
constexpr int kSmallCrowd = 96;
constexpr unsigned char kFineAvoidance = 0, kCoarseAvoidance = 1;
// How far around itself an agent looks for others to avoid, in its own radii.
constexpr float kFineLookAround = 8.0f, kCoarseLookAround = 2.5f;
// The part of its top speed at which an agent counts as walking at full speed rather than
// slowing down toward its target.
constexpr float kFullSpeed = 0.999f;
// Agents sit out updates that would leave them as they are only in a crowd this small (no more
// than the neighbour grid hands out in one search) and only this far [Units: world units]
// outside everyone's look-around.
constexpr int kSitOutCrowd = 32;
constexpr float kSitOutMargin = 0.5f;
// [Units: s] how far ahead a large crowd's agent checks whether it closes on a neighbour; the
// same horizon the velocity sampling looks ahead.
constexpr float kClosingHorizon = 2.5f;

struct FreeCrowd {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

glm::vec3 V(const float* p) {
  return {p[0], p[1], p[2]};
}

}  // namespace

struct Crowd::Impl {
  explicit Impl(const NavMesh& m) : mesh(m) {}
  const NavMesh& mesh;
  std::unique_ptr<dtCrowd, FreeCrowd> crowd;
  int capacity = 0;
  int count = 0;
  dtQueryFilter filter;

  std::vector<AgentParams> params;  // as given, by agent index
  bool large = false;
  std::vector<int> used;  // the indices of the agents in the crowd, in no particular order

  // An agent standing alone that the last update left exactly as it found it would be left so
  // again (its update is a fixed point): such agents sit out the update (SitOut), which costs a
  // standing agent as much as a walking one (its corridor, surroundings and neighbours
  // searched). By agent index: whether the last update left it so and nothing was asked of it
  // since, and how it stood before the update.
  struct Standing {
    bool still = false;
    glm::vec3 position{0.0f};
    dtPolyRef firstPoly = 0;
    int pathCount = 0;
  };
  std::vector<Standing> standing;
  std::vector<dtCrowdAgent*> sittingOut;  // during an update

  void Fill(dtCrowdAgentParams& out, const AgentParams& p) const {
    std::memset(&out, 0, sizeof(out));
    out.radius = std::clamp(p.radius, 0.01f, kMaxAgentRadius);
    out.height = std::max(p.height, 0.01f);
    out.maxAcceleration = std::max(p.acceleration, 0.0f);
    out.maxSpeed = std::max(p.maxSpeed, 0.0f);
    out.collisionQueryRange = out.radius * (large ? kCoarseLookAround : kFineLookAround);
    out.pathOptimizationRange = out.radius * 30.0f;
    out.separationWeight = 1.0f;
    out.updateFlags = DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    if (!large) out.updateFlags |= DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS;
    out.obstacleAvoidanceType = large ? kCoarseAvoidance : kFineAvoidance;
    out.queryFilterType = 0;
  }
  // Switches the steering quality when the crowd grows past or shrinks below the thresholds.
  void Retune() {
    const bool want = large ? count >= kSmallCrowd : count > kLargeCrowd;
    if (want == large) return;
    large = want;
    for (int i = 0; i < capacity; ++i) {
      if (!Agent(i)) continue;
      dtCrowdAgentParams p;
      Fill(p, params[static_cast<std::size_t>(i)]);
      crowd->updateAgentParameters(i, &p);
    }
  }
  // Velocity sampling is what makes two people meeting step aside, and it costs most of a
  // crowd's update, so it runs only where it can change the result. An agent with no neighbour
  // inside its look-around (as the last update found them) that walks at full speed at its
  // desired velocity, or stands still, takes the next desired velocity as it is: with no one to
  // avoid, the sampling would give back (very nearly) that velocity, and the path and the mesh
  // keep the agent off walls. Starting, slowing down toward the target, and turning harder than
  // its acceleration follows are still sampled. In a large crowd sampling runs only for an agent
  // walking somewhere that, at the velocities of the last update, would come within touching
  // distance of a neighbour; the others (alone, following at the same pace, standing) steer
  // straight at their next corner. Separation and collision apply to every agent.
  void GateAvoidance() {
    for (const int i : used) {
      const dtCrowdAgent* a = Agent(i);
      if (!a) continue;
      bool want;
      if (large) {
        const bool walking = a->targetState != DT_CROWDAGENT_TARGET_NONE &&
                             a->targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
                             a->targetState != DT_CROWDAGENT_TARGET_FAILED;
        want = walking && ClosingOnANeighbour(*a);
      } else {
        want = a->nneis > 0 || !Cruising(*a);
      }
      const bool has = (a->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) != 0;
      if (want == has) continue;
      dtCrowdAgentParams p = a->params;
      p.updateFlags =
          static_cast<unsigned char>(want ? p.updateFlags | DT_CROWD_OBSTACLE_AVOIDANCE
                                          : p.updateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE);
      crowd->updateAgentParameters(i, &p);
    }
  }
  // Whether the agent walks at its desired velocity and that is its full speed, or it stands
  // still and means to.
  static bool Cruising(const dtCrowdAgent& a) {
    if (a.vel[0] != a.dvel[0] || a.vel[1] != a.dvel[1] || a.vel[2] != a.dvel[2]) return false;
    const float desired2 = a.dvel[0] * a.dvel[0] + a.dvel[2] * a.dvel[2];
    return desired2 == 0.0f ||
           desired2 >= kFullSpeed * kFullSpeed * a.desiredSpeed * a.desiredSpeed;
  }
  // Whether the agent, at its desired velocity against its neighbours' velocities (those the
  // crowd found at the last update), comes within half again their touching distance of one of
  // them within kClosingHorizon.
  bool ClosingOnANeighbour(const dtCrowdAgent& a) const {
    for (int k = 0; k < a.nneis; ++k) {
      const dtCrowdAgent* n = Agent(a.neis[k].idx);
      if (!n) continue;
      const float dx = n->npos[0] - a.npos[0], dz = n->npos[2] - a.npos[2];
      const float vx = a.dvel[0] - n->vel[0], vz = a.dvel[2] - n->vel[2];
      const float closing = dx * vx + dz * vz;
      if (closing <= 0.0f) continue;
      const float t = std::min(closing / (vx * vx + vz * vz), kClosingHorizon);
      const float cx = dx - vx * t, cz = dz - vz * t;
      const float reach = 1.5f * (a.params.radius + n->params.radius);
      if (cx * cx + cz * cz < reach * reach) return true;
    }
    return false;
  }
  // Standing and meaning to: held at zero velocity with no velocity left, no avoidance.
  static bool AtRest(const dtCrowdAgent& a) {
    const auto zero = [](const float* v) { return v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f; };
    return a.state == DT_CROWDAGENT_STATE_WALKING &&
           a.targetState == DT_CROWDAGENT_TARGET_VELOCITY && zero(a.targetPos) && zero(a.vel) &&
           zero(a.dvel) && zero(a.nvel) &&
           (a.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) == 0;
  }
  // Whether no other agent is anywhere near either's look-around (with room for this update's
  // moves), so that neither finds the other a neighbour.
  bool Alone(int i, const dtCrowdAgent& a) const {
    for (const int j : used) {
      const dtCrowdAgent* b = j == i ? nullptr : Agent(j);
      if (!b) continue;
      const float reach =
          std::max(a.params.collisionQueryRange, b->params.collisionQueryRange) + kSitOutMargin;
      const float dx = a.npos[0] - b->npos[0], dz = a.npos[2] - b->npos[2];
      if (dx * dx + dz * dz <= reach * reach) return false;
    }
    return true;
  }
  // Takes the agents whose update is a fixed point out of the crowd for this update; the rest
  // of what their update would change (the time since their target was planned) is done here.
  // Only in a crowd too small for the neighbour grid's searches to be cut short, where leaving
  // out an agent that no one finds changes no one else's search.
  void SitOut(float dt) {
    sittingOut.clear();
    for (const int i : used) {
      dtCrowdAgent* a = crowd->getEditableAgent(i);
      Standing& was = standing[static_cast<std::size_t>(i)];
      if (!a || !a->active) continue;
      const bool fixed = count <= kSitOutCrowd && was.still && AtRest(*a) &&
                         was.position == V(a->npos) &&
                         was.firstPoly == a->corridor.getFirstPoly() &&
                         was.pathCount == a->corridor.getPathCount() && Alone(i, *a);
      if (fixed) {
        a->targetReplanTime += dt;
        sittingOut.push_back(a);
      } else {
        was.still = false;
        was.position = V(a->npos);
        was.firstPoly = a->corridor.getFirstPoly();
        was.pathCount = a->corridor.getPathCount();
      }
    }
    for (dtCrowdAgent* a : sittingOut) a->active = false;
  }
  // Brings the agents back and notes which of the others the update left as it found them.
  void SitIn() {
    for (dtCrowdAgent* a : sittingOut) a->active = true;
    for (const int i : used) {
      const dtCrowdAgent* a = Agent(i);
      Standing& was = standing[static_cast<std::size_t>(i)];
      if (!a || was.still) continue;
      was.still = AtRest(*a) && was.position == V(a->npos) &&
                  was.firstPoly == a->corridor.getFirstPoly() &&
                  was.pathCount == a->corridor.getPathCount();
    }
  }
  const dtCrowdAgent* Agent(int i) const {
    if (i < 0 || i >= capacity) return nullptr;
    const dtCrowdAgent* a = crowd->getAgent(i);
    return a && a->active ? a : nullptr;
  }
};

Crowd::Crowd(const NavMesh& mesh, int capacity) : impl_(std::make_unique<Impl>(mesh)) {
  impl_->capacity = std::max(capacity, 1);
  impl_->crowd.reset(dtAllocCrowd());
  impl_->crowd->init(impl_->capacity, kMaxAgentRadius, mesh.detourMesh());
  impl_->params.resize(static_cast<std::size_t>(impl_->capacity));
  impl_->standing.resize(static_cast<std::size_t>(impl_->capacity));
  impl_->used.reserve(static_cast<std::size_t>(impl_->capacity));
  impl_->sittingOut.reserve(static_cast<std::size_t>(impl_->capacity));
  // Velocity sampling for avoiding one another: finer for the few people of a house, coarser
  // for large crowds.
  dtObstacleAvoidanceParams p;
  std::memcpy(&p, impl_->crowd->getObstacleAvoidanceParams(0), sizeof(p));
  p.velBias = 0.5f;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 2;
  impl_->crowd->setObstacleAvoidanceParams(kFineAvoidance, &p);
  p.adaptiveDivs = 5;
  p.adaptiveRings = 1;
  p.adaptiveDepth = 1;
  impl_->crowd->setObstacleAvoidanceParams(kCoarseAvoidance, &p);
}

Crowd::~Crowd() = default;

int Crowd::capacity() const {
  return impl_->capacity;
}
int Crowd::count() const {
  return impl_->count;
}

int Crowd::Add(glm::vec3 position, const AgentParams& params, glm::vec3 placeExtents) {
  if (impl_->count >= impl_->capacity) return -1;
  auto placed = impl_->mesh.Nearest(position, placeExtents);
  if (!placed) return -1;
  dtCrowdAgentParams p;
  impl_->Fill(p, params);
  const int index = impl_->crowd->addAgent(&placed->x, &p);
  if (index < 0) return -1;
  impl_->params[static_cast<std::size_t>(index)] = params;
  impl_->standing[static_cast<std::size_t>(index)] = {};
  impl_->used.push_back(index);
  ++impl_->count;
  impl_->Retune();
  return index;
}

void Crowd::Remove(int agent) {
  if (!impl_->Agent(agent)) return;
  impl_->crowd->removeAgent(agent);
  std::erase(impl_->used, agent);
  --impl_->count;
  impl_->Retune();
}

void Crowd::SetParams(int agent, const AgentParams& params) {
  if (!impl_->Agent(agent)) return;
  dtCrowdAgentParams p;
  impl_->params[static_cast<std::size_t>(agent)] = params;
  impl_->standing[static_cast<std::size_t>(agent)].still = false;
  impl_->Fill(p, params);
  impl_->crowd->updateAgentParameters(agent, &p);
}

bool Crowd::SetTarget(int agent, glm::vec3 target, glm::vec3 searchExtents) {
  if (!impl_->Agent(agent) || !std::isfinite(target.x + target.y + target.z)) return false;
  const float ext[3] = {std::abs(searchExtents.x), std::abs(searchExtents.y),
                        std::abs(searchExtents.z)};
  dtPolyRef ref = 0;
  float nearest[3];
  impl_->crowd->getNavMeshQuery()->findNearestPoly(&target.x, ext, &impl_->filter, &ref, nearest);
  if (!ref) return false;
  impl_->standing[static_cast<std::size_t>(agent)].still = false;
  return impl_->crowd->requestMoveTarget(agent, ref, nearest);
}

void Crowd::Hold(int agent) {
  if (!impl_->Agent(agent)) return;
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  impl_->standing[static_cast<std::size_t>(agent)].still = false;
  impl_->crowd->requestMoveVelocity(agent, zero);
}

void Crowd::Update(float dt) {
  if (!(dt > 0.0f) || impl_->count == 0) return;
  impl_->GateAvoidance();
  impl_->SitOut(dt);
  impl_->crowd->update(dt, nullptr);
  impl_->SitIn();
}

AgentState Crowd::State(int agent) const {
  AgentState s;
  const dtCrowdAgent* a = impl_->Agent(agent);
  if (!a) return s;
  s.position = V(a->npos);
  s.velocity = V(a->vel);
  s.desiredVelocity = V(a->dvel);
  s.hasTarget = a->targetState != DT_CROWDAGENT_TARGET_NONE &&
                a->targetState != DT_CROWDAGENT_TARGET_FAILED &&
                a->targetState != DT_CROWDAGENT_TARGET_VELOCITY;
  s.pathValid = a->targetState == DT_CROWDAGENT_TARGET_VALID;
  s.targetFailed = a->targetState == DT_CROWDAGENT_TARGET_FAILED;
  s.pathComplete = !a->partial;
  s.target = V(a->corridor.getTarget());
  if (a->targetState == DT_CROWDAGENT_TARGET_VALID) {
    float dist = 0.0f;
    glm::vec3 from = s.position;
    bool reachedEnd = false;
    for (int i = 0; i < a->ncorners; ++i) {
      const glm::vec3 c = V(&a->cornerVerts[i * 3]);
      dist += glm::distance(from, c);
      from = c;
      if (a->cornerFlags[i] & DT_STRAIGHTPATH_END) reachedEnd = true;
    }
    if (!reachedEnd) dist += glm::distance(from, s.target);
    s.remainingDistance = dist;
  } else if (s.hasTarget) {
    s.remainingDistance = glm::distance(s.position, V(a->targetPos));
  }
  return s;
}

}  // namespace engine::nav
