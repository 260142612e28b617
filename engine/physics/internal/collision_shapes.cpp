/*
 * Turns a ShapeDesc into a Bullet shape, giving null when its sizes or mesh data are unusable.
 * Simple shapes and hulls are built anew for each call. Triangle meshes share one unscaled tree
 * per MeshData through `meshes`, with a thin scaled wrapper per call. A mesh key handed out by
 * BuildShape stands for one counted use, which the caller gives back through ReleaseMesh.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/internal/collision_world_impl.h"

namespace engine::physics {
namespace {

// Convex hulls get a thin margin: Bullet grows a hull by its margin.
constexpr float kHullMargin = 0.005f;

}  // namespace

btBvhTriangleMeshShape* CollisionWorld::Impl::AcquireMesh(
    const std::shared_ptr<const MeshData>& mesh) {
  // Keyed by address, not content: equal data in two MeshData objects gives two trees.
  auto it = meshes.find(mesh.get());
  if (it == meshes.end()) {
    const MeshData& m = *mesh;
    if (m.triangleCount() == 0) return nullptr;
    // Bullet reads vertices by these indices without a bounds check, so one bad index refuses the
    // whole mesh.
    for (uint32_t i : m.indices)
      if (i >= m.vertices.size()) return nullptr;
    for (const glm::vec3& v : m.vertices)
      if (!Finite(v)) return nullptr;
    MeshShape entry;
    // Bullet gets raw pointers into the mesh's arrays below, not copies. Holding the mesh keeps
    // them valid and its address, the key, from being reused.
    entry.mesh = mesh;
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(m.triangleCount());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(m.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    entry.array = std::make_unique<btTriangleIndexVertexArray>();
    entry.array->addIndexedMesh(part, PHY_INTEGER);
    entry.shape = std::make_unique<btBvhTriangleMeshShape>(entry.array.get(), true);
    it = meshes.emplace(mesh.get(), std::move(entry)).first;
  }
  ++it->second.users;
  return it->second.shape.get();
}

void CollisionWorld::Impl::ReleaseMesh(const MeshData* key) {
  if (!key) return;
  auto it = meshes.find(key);
  // The last use destroys the tree. SetShape builds before it releases, so rescaling the same mesh
  // takes the count 1, 2, 1 and keeps the tree.
  if (it != meshes.end() && --it->second.users <= 0) meshes.erase(it);
}

std::unique_ptr<btCollisionShape> CollisionWorld::Impl::BuildShape(const ShapeDesc& d,
                                                                   const MeshData*& meshKey) {
  meshKey = nullptr;
  switch (d.kind) {
    case ShapeKind::Box: {
      const glm::vec3 h = glm::abs(d.halfExtents);
      if (!Finite(h) || std::min({h.x, h.y, h.z}) <= 1e-6f) return nullptr;
      return std::make_unique<btBoxShape>(ToBt(h));
    }
    case ShapeKind::Sphere:
      if (!std::isfinite(d.radius) || d.radius <= 1e-6f) return nullptr;
      return std::make_unique<btSphereShape>(d.radius);
    case ShapeKind::Capsule: {
      if (!std::isfinite(d.radius) || !std::isfinite(d.height) || d.radius <= 1e-6f) return nullptr;
      // Bullet wants the length between the cap centres: height 2 and radius 0.5 give 1. Height 1
      // leaves 0, so a sphere is built.
      const float cyl = d.height - 2.0f * d.radius;
      if (cyl <= 1e-6f) return std::make_unique<btSphereShape>(d.radius);
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, cyl);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
      return std::make_unique<btCapsuleShape>(d.radius, cyl);
    }
    case ShapeKind::ConvexHull: {
      if (!d.mesh || d.mesh->vertices.size() < 4 || !Finite(d.meshScale)) return nullptr;
      const glm::vec3 s = glm::abs(d.meshScale);
      if (std::min({s.x, s.y, s.z}) <= 1e-6f) return nullptr;
      auto hull = std::make_unique<btConvexHullShape>();
      for (const glm::vec3& v : d.mesh->vertices) {
        if (!Finite(v)) return nullptr;
        // False puts off the bounds update, which then runs once after the loop rather than per
        // point.
        hull->addPoint(ToBt(v), false);
      }
      hull->recalcLocalAabb();
      hull->setLocalScaling(ToBt(s));
      hull->setMargin(kHullMargin);
      btVector3 mn, mx;
      hull->getAabb(btTransform::getIdentity(), mn, mx);
      const btVector3 ext = mx - mn;
      if (std::min({ext.x(), ext.y(), ext.z()}) <= 2.0f * kHullMargin + 1e-6f) return nullptr;
      return hull;
    }
    case ShapeKind::TriangleMesh: {
      if (!d.mesh || !Finite(d.meshScale)) return nullptr;
      const glm::vec3 s = glm::abs(d.meshScale);
      if (std::min({s.x, s.y, s.z}) <= 1e-6f) return nullptr;
      btBvhTriangleMeshShape* bvh = AcquireMesh(d.mesh);
      if (!bvh) return nullptr;
      // Set only on success, so a failed build leaves nothing to release.
      meshKey = d.mesh.get();
      return std::make_unique<btScaledBvhTriangleMeshShape>(bvh, ToBt(s));
    }
  }
  return nullptr;
}

}  // namespace engine::physics
