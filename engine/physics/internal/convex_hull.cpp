/*
 * Runs Bullet's hull computer over the points, copies out the hull's corners, and cuts each face
 * into triangles wound to face away from the middle of the hull.
 */
#include "engine/physics/internal/convex_hull.h"

#include <utility>

#include <LinearMath/btConvexHullComputer.h>

namespace engine::physics {

std::shared_ptr<const MeshData> ConvexHullOf(const std::vector<glm::vec3>& points) {
  if (points.size() < 4) return nullptr;
  btConvexHullComputer hull;
  hull.compute(&points[0].x, static_cast<int>(sizeof(glm::vec3)), static_cast<int>(points.size()),
               0.0f, 0.0f);
  // A solid has at least four corners and four faces; fewer means the points were flat, in line or
  // coincident.
  if (hull.vertices.size() < 4 || hull.faces.size() < 4) return nullptr;
  auto mesh = std::make_shared<MeshData>();
  glm::vec3 centre(0.0f);
  for (int i = 0; i < hull.vertices.size(); ++i) {
    const btVector3& v = hull.vertices[i];
    mesh->vertices.emplace_back(v.x(), v.y(), v.z());
    centre += mesh->vertices.back();
  }
  // The mean of the corners lies inside the hull, so it can tell outward from inward below.
  centre /= static_cast<float>(mesh->vertices.size());
  for (int f = 0; f < hull.faces.size(); ++f) {
    // Each face is a planar polygon: a fan from its first corner.
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const auto a = static_cast<uint32_t>(first->getSourceVertex());
    // Stops at the edge that leads back to `a`: corners a, 1, 2, 3 give (a, 1, 2) and (a, 2, 3).
    for (const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
         e->getTargetVertex() != static_cast<int>(a); e = e->getNextEdgeOfFace()) {
      uint32_t b = static_cast<uint32_t>(e->getSourceVertex());
      uint32_t c = static_cast<uint32_t>(e->getTargetVertex());
      const glm::vec3 pa = mesh->vertices[a], pb = mesh->vertices[b], pc = mesh->vertices[c];
      if (glm::dot(glm::cross(pb - pa, pc - pa), pa - centre) < 0.0f) std::swap(b, c);
      mesh->indices.insert(mesh->indices.end(), {a, b, c});
    }
  }
  if (mesh->indices.empty()) return nullptr;
  return mesh;
}

}  // namespace engine::physics
