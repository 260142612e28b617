#pragma once
// A navigation mesh built with Recast from a triangle soup and queried with Detour: the part of
// the navigation subsystem that knows nothing of scene objects. NavigationWorld feeds it the
// scene's static geometry; tests and benchmarks feed it triangles directly.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

class dtNavMesh;
class dtNavMeshQuery;

namespace engine::nav {

struct BuildSettings {
  float agentRadius = 0.3f;       // [Units: world units] clearance from walls [Limit: >= 0]
  float agentHeight = 1.8f;       // [Units: world units] head room [Limit: > 0]
  float agentClimb = 0.4f;        // [Units: world units] highest ledge walked up [Limit: >= 0]
  float agentMaxSlope = 45.0f;    // [Units: degrees] [Limit: 0..90]
  float cellSize = 0.2f;          // [Units: world units] [Limit: 0.02..1]
  float cellHeight = 0.1f;        // [Units: world units] [Limit: 0.02..1]
  float minRegionArea = 2.0f;     // [Units: square world units] smaller islands are dropped
  float mergeRegionArea = 10.0f;  // [Units: square world units] smaller regions are merged
};

struct BuildStats {
  int triangles = 0;  // input triangles
  int polygons = 0;   // polygons of the mesh
  int gridWidth = 0, gridHeight = 0;
};

// Sums up what a build takes (the triangles, bit for bit, the settings and the data format): two
// inputs with the same sum build the same mesh.
uint64_t SourceHash(const std::vector<glm::vec3>& triangles, const BuildSettings& settings);

class NavMesh {
 public:
  // Builds a mesh from `triangles` (three points each; a triangle is walkable when it faces up:
  // cross(b - a, c - a) points to +Y and its slope is within agentMaxSlope). Null, with the
  // reason in `error`, when nothing is walkable or the input cannot be built.
  static std::unique_ptr<NavMesh> Build(const std::vector<glm::vec3>& triangles,
                                        const BuildSettings& settings, std::string* error = nullptr,
                                        BuildStats* stats = nullptr);
  // A mesh from the Detour data of one built before (NavMesh::data()). Null, with the reason in
  // `error`, when the data is not a whole mesh of this library's format.
  static std::unique_ptr<NavMesh> FromData(std::span<const unsigned char> data,
                                           const BuildSettings& settings,
                                           std::string* error = nullptr);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const BuildSettings& settings() const;
  int polygonCount() const;
  // The mesh as Detour data: what FromData takes back.
  std::span<const unsigned char> data() const;

  // The nearest point of the mesh within the box of half size `halfExtents` around `point`.
  std::optional<glm::vec3> Nearest(glm::vec3 point, glm::vec3 halfExtents) const;
  // The nearest point of the mesh within `maxDistance` (straight-line) of `point`.
  std::optional<glm::vec3> SamplePosition(glm::vec3 point, float maxDistance) const;
  // Corner points of the shortest path from the mesh point nearest `from` toward the one nearest
  // `to`; it ends at the reachable point nearest `to` when `to` cannot be reached (`complete`
  // false). Empty when either end is not within `halfExtents` of the mesh.
  std::vector<glm::vec3> FindPath(glm::vec3 from, glm::vec3 to, glm::vec3 halfExtents,
                                  bool* complete = nullptr) const;
  // The same corners written into `out` (cleared first, its storage kept for the next call).
  void FindPath(glm::vec3 from, glm::vec3 to, glm::vec3 halfExtents, std::vector<glm::vec3>& out,
                bool* complete = nullptr) const;

  dtNavMesh* detourMesh() const;
  dtNavMeshQuery* detourQuery() const;

  struct Impl;

 private:
  NavMesh();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::nav
