#pragma once
// NavAgent: walks its object over the navigation mesh toward a destination, turning toward its
// motion, keeping clear of other agents. Agents move in the navigation update of each frame
// (after behaviours' OnFrame and sequences); the object's height follows the mesh.
//
// Moving the object's transform from code between updates places the agent there (as Warp).
// An agent whose object is not on or near the mesh at the scene's start, or when enabled, is
// reported on the engine's diagnostics and stands still until warped onto the mesh.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/reflection.h"
#include "engine/scene/component.h"

namespace engine {

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // [Units: world units / s] top speed [Limit: >= 0]
  float angularSpeed = 120.0f;    // [Units: degrees / s] turning speed [Limit: >= 0]
  float acceleration = 8.0f;      // [Units: world units / s^2] [Limit: > 0]
  float stoppingDistance = 0.0f;  // [Units: world units] stops this near the destination
  float radius = 0.5f;            // [Units: world units] kept from other agents [Limit: > 0]
  float height = 2.0f;            // [Units: world units]
  bool autoBraking = true;        // slow down before the destination rather than overshoot it
  bool isStopped = false;         // true holds the agent where it is; false lets it go on

  static void Reflect(TypeBuilder<NavAgent>& t);

  // Sets the destination; a point off the mesh is replaced by the nearest reachable point.
  // False (the agent keeps what it had) when the agent is not on a mesh or nothing is near.
  bool SetDestination(glm::vec3 target);
  void ResetPath();  // forgets the destination; the agent brakes to a stop
  glm::vec3 destination() const { return destination_; }  // the point it is heading for
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return false; }  // paths are found at once
  // Distance along the path to the destination; 0 with no path.
  float remainingDistance() const { return remainingDistance_; }
  glm::vec3 velocity() const { return velocity_; }                // actual [world units / s]
  glm::vec3 desiredVelocity() const { return desiredVelocity_; }  // what steering asks for
  // Places the agent at the nearest point of the mesh to `position` (clearing its path).
  bool Warp(glm::vec3 position);
  bool isOnNavMesh() const { return onMesh_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationWorld;
  int crowdIndex_ = -1;  // the navigation world's agent slot; -1 while not on the mesh
  bool registered_ = false;
  bool onMesh_ = false;
  bool hasPath_ = false;
  bool arrived_ = false;  // within stopping distance: holding still at the destination
  bool holding_ = false;  // the crowd is told to stand (stopped, arrived or no path)
  bool offMeshReported_ = false;
  float remainingDistance_ = 0.0f;
  glm::vec3 destination_{0.0f};
  glm::vec3 velocity_{0.0f};
  glm::vec3 desiredVelocity_{0.0f};
  glm::vec3 placedAt_{0.0f};  // where the last update left the object, to notice moves by code
  // The top-level object's change count when the last update left it at placedAt_ (none for a
  // child object): while it has not moved on, the object has not been moved.
  uint64_t placedChanges_ = UINT64_MAX;
  // The largest turn of one update [degrees], its sine, and the cosine and sine of its half.
  float turnStep_ = -1.0f;
  float turnStepSin_ = 0.0f, turnStepHalfCos_ = 1.0f, turnStepHalfSin_ = 0.0f;
  glm::vec4 appliedParams_{-1.0f};  // speed, acceleration, radius, height last given to the crowd
};

}  // namespace engine
