#pragma once
// NavMeshSettings: the scene's navigation-mesh build settings, on any one object of the scene.
// Without one the defaults below are used. The mesh is built at scene load from the solid
// colliders of static objects (walls, floors, furniture).
#include "engine/core/reflection.h"
#include "engine/scene/component.h"

namespace engine {

class NavMeshSettings : public Component {
 public:
  float agentRadius = 0.3f;     // [Units: world units] clearance kept from walls [Limit: >= 0]
  float agentHeight = 1.8f;     // [Units: world units] head room needed [Limit: > 0]
  float agentClimb = 0.4f;      // [Units: world units] highest ledge walked up [Limit: >= 0]
  float agentMaxSlope = 45.0f;  // [Units: degrees] steepest walkable slope [Limit: 0..90]
  float cellSize = 0.2f;        // [Units: world units] grid cell, across [Limit: 0.02..1]
  float cellHeight = 0.1f;      // [Units: world units] grid cell, up [Limit: 0.02..1]
  float minRegionArea = 2.0f;   // [Units: square world units] smaller islands are dropped

  static void Reflect(TypeBuilder<NavMeshSettings>& t);
};

}  // namespace engine
