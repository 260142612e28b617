#pragma once
// The navigation subsystem: builds the navigation mesh when a scene has loaded and moves the
// scene's NavAgents over it each frame (frame phase 5), avoiding one another.
//
//   engine::RegisterNavTypes(types);   // NavAgent, NavMeshSettings
//   engine::AddPhysics(engine);        // colliders are the geometry
//   engine::NavigationWorld& nav = engine::AddNavigation(engine);
//
// The build takes the solid colliders of static objects, with the scene's NavMeshSettings
// (defaults without one), and reports its time on the engine's diagnostics. A scene with no
// walkable geometry has no mesh: agents then report they are not on a mesh. Builds are
// deterministic: the same scene gives the same mesh. The old scene's mesh goes with it, so the
// agents of the next scene are placed on their own mesh from where the scene puts them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/subsystem.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class Engine;
class NavAgent;
class TypeRegistry;

class NavigationWorld final : public Subsystem {
 public:
  explicit NavigationWorld(Engine& engine);
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // Builds the mesh from the live scene now, bake or not (scene loads do this themselves, taking
  // the scene's bake when it is up to date). False: no mesh.
  bool Rebuild();
  bool hasNavMesh() const;
  float lastBuildMilliseconds() const;  // the last load or build of the mesh

  // Where the mesh of the active scene came from. A scene loaded from a file takes the bake
  // beside it (nav_bake.h) when the bake was made from the scene's present geometry and
  // settings; a missing, stale or damaged one is reported in one diagnostic line and the mesh
  // is built instead. A scene loaded from text is always built.
  enum class MeshSource { kNone, kBuilt, kBake };
  MeshSource meshSource() const;
  // Why the bake of the active scene's file was not used ("missing", "stale", "damaged (...)");
  // empty when it was, or when the scene has no file or no mesh.
  const std::string& bakeProblem() const;
  // Writes the mesh of the active scene as the bake beside its file. False, with the reason in
  // `error`, when there is no mesh or no file, or the write fails.
  bool WriteBake(std::string* error = nullptr) const;

  // Path queries on the mesh, for bots and tools.
  // Corner points from the mesh point nearest `from` to the one nearest `to` (the reachable
  // point nearest `to` when `to` cannot be reached); empty when either is off the mesh.
  std::vector<glm::vec3> FindPath(glm::vec3 from, glm::vec3 to) const;
  // The same corners written into `out` (cleared first; its storage is kept, so a caller that
  // keeps `out` searches without allocating).
  void FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& out) const;
  // The nearest point of the mesh within maxDistance of `point`.
  std::optional<glm::vec3> SamplePosition(glm::vec3 point, float maxDistance) const;
  // Whether a path leads from `from` all the way to `to` (both within 1 unit of the mesh).
  bool IsReachable(glm::vec3 from, glm::vec3 to) const;

  std::size_t agentCount() const;  // agents walking on the mesh

  // Subsystem
  void OnSceneUnloaded() override;
  void OnSceneLoaded(int sceneIndex) override;
  void UpdateNavigation(float dt) override;

  struct Impl;

 private:
  friend class NavAgent;
  std::unique_ptr<Impl> impl_;
};

// Adds the navigation subsystem to `engine` (once; a second call returns the first).
NavigationWorld& AddNavigation(Engine& engine);
// Registers NavAgent and NavMeshSettings under those names.
void RegisterNavTypes(TypeRegistry& types);

}  // namespace engine
