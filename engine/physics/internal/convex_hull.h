#pragma once
// The convex hull of a point cloud as a triangle mesh (facing outward), for mesh colliders that
// list only the points of a convex shape.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/primitive_mesh.h"

namespace engine::physics {

// Null when the points span no volume (fewer than 4, or all in one plane).
std::shared_ptr<const MeshData> ConvexHullOf(const std::vector<glm::vec3>& points);

}  // namespace engine::physics
