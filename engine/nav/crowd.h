#pragma once
// Agents walking on a NavMesh with Detour's crowd: paths, steering, avoidance of one another.
// Knows nothing of scene objects; NavigationWorld maps NavAgents onto it.
#include <memory>

#include <glm/glm.hpp>

#include "engine/nav/nav_mesh.h"

namespace engine::nav {

struct AgentParams {
  float radius = 0.5f;        // [Units: world units]
  float height = 2.0f;        // [Units: world units]
  float maxSpeed = 3.5f;      // [Units: world units / s]
  float acceleration = 8.0f;  // [Units: world units / s^2]
  friend bool operator==(const AgentParams&, const AgentParams&) = default;
};

struct AgentState {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  glm::vec3 desiredVelocity{0.0f};
  bool hasTarget = false;          // walking toward a target (not holding still)
  bool pathValid = false;          // a path to the target has been found
  bool targetFailed = false;       // no path could be found
  bool pathComplete = true;        // the path found reaches the target (else ends nearest to it)
  float remainingDistance = 0.0f;  // along the corners to the target
  glm::vec3 target{0.0f};          // where the path ends
};

class Crowd {
 public:
  // Room for `capacity` agents; the mesh must outlive the crowd.
  Crowd(const NavMesh& mesh, int capacity);
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  int capacity() const;
  int count() const;
  // Places an agent at the mesh point nearest `position` within `placeExtents`; -1 when the
  // point is off the mesh or the crowd is full.
  int Add(glm::vec3 position, const AgentParams& params, glm::vec3 placeExtents);
  void Remove(int agent);
  void SetParams(int agent, const AgentParams& params);
  // Walks toward the mesh point nearest `target` within `searchExtents`; false when none.
  bool SetTarget(int agent, glm::vec3 target, glm::vec3 searchExtents);
  // Holds still: steers to zero velocity within the acceleration.
  void Hold(int agent);
  void Update(float dt);
  AgentState State(int agent) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::nav
