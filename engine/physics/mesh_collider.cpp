/*
 * Turns a collider's mesh settings into a physics shape. DescribeShape gets the geometry from
 * ResolveMesh, then checks it against the kind of shape wanted and the object's scale. ResolveMesh
 * tries a shared mesh, a named primitive, the listed vertices and the world's lookup, in that
 * order. The mesh built from listed vertices is kept with copies of its inputs, and the same one
 * is returned until they change.
 */
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/convex_hull.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/scene/scene_object.h"

namespace engine {

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Inherit<Collider>()
      .Field("mesh", &MeshCollider::mesh)
      .Field("convex", &MeshCollider::convex)
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles);
}

std::shared_ptr<const MeshData> MeshCollider::ResolveMesh(std::string& error) const {
  if (sharedMesh) return sharedMesh;
  if (!mesh.empty()) {
    // A name that is set but unknown ends the search with an error; the listed vertices are not
    // tried.
    auto found = FindPrimitiveMesh(mesh);
    if (!found)
      error = "mesh '" + mesh + "' is not one of cube, sphere, cylinder, capsule, quad, plane";
    return found;
  }
  if (!vertices.empty()) {
    // A trigger is built as a hull even when convex is off, and DescribeShape must decide this the
    // same way.
    const bool hull = convex || isTrigger;
    if (!listed_ || listedVertices_ != vertices || listedTriangles_ != triangles ||
        listedHull_ != hull) {
      // Dropped before the checks, so that a failed rebuild leaves nothing kept: the next call
      // tries again and gives the error again, not an outdated mesh.
      listed_.reset();
      for (const glm::vec3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
          error = "a vertex is not a finite number";
          return nullptr;
        }
      }
      auto built = std::make_shared<MeshData>();
      built->vertices = vertices;
      if (triangles.empty() && hull) {
        // Only the points of a convex shape: its surface is their hull.
        auto surface = physics::ConvexHullOf(vertices);
        if (!surface) {
          error = "the vertices span no volume";
          return nullptr;
        }
        built = std::make_shared<MeshData>(*surface);
      } else if (triangles.empty()) {
        // Each three vertices in a row make a triangle and one or two left over are unused: 7
        // vertices give (0, 1, 2) and (3, 4, 5).
        for (uint32_t i = 0; i + 2 < vertices.size(); i += 3)
          built->indices.insert(built->indices.end(), {i, i + 1, i + 2});
      } else {
        if (triangles.size() % 3 != 0) {
          error = fmt::format("triangles lists {} indices, not a multiple of 3", triangles.size());
          return nullptr;
        }
        for (int32_t i : triangles) {
          if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) {
            error = fmt::format("triangle index {} is outside the {} vertices", i, vertices.size());
            return nullptr;
          }
          built->indices.push_back(static_cast<uint32_t>(i));
        }
      }
      listed_ = std::move(built);
      listedVertices_ = vertices;
      listedTriangles_ = triangles;
      listedHull_ = hull;
    }
    return listed_;
  }
  if (auto* world = engine().Get<PhysicsWorld>(); world && world->impl_->meshLookup)
    if (auto found = world->impl_->meshLookup(object())) return found;
  error = "has no mesh (name a primitive in 'mesh' or list 'vertices')";
  return nullptr;
}

bool MeshCollider::DescribeShape(glm::vec3 scale, physics::ShapeDesc& out,
                                 std::string& error) const {
  auto data = ResolveMesh(error);
  if (!data) return false;
  const bool hull = convex || isTrigger;
  // The geometry can come from any source, so it is checked here again: a hull needs four points
  // to enclose a volume, a triangle mesh at least one triangle.
  if (hull ? data->vertices.size() < 4 : data->triangleCount() == 0) {
    error = hull ? "a convex mesh needs at least 4 vertices" : "the mesh has no triangles";
    return false;
  }
  if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z) ||
      scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
    error = fmt::format("the object's scale ({}, {}, {}) leaves the shape without volume", scale.x,
                        scale.y, scale.z);
    return false;
  }
  // Written only after every check has passed, so a failed call leaves out as it was.
  out.kind = hull ? physics::ShapeKind::ConvexHull : physics::ShapeKind::TriangleMesh;
  out.mesh = std::move(data);
  out.meshScale = glm::abs(scale);
  return true;
}

}  // namespace engine
