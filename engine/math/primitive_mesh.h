#pragma once
// Triangle meshes of the engine's primitive shapes, named in scene files ("cube", "sphere",
// "cylinder", "capsule", "quad", "plane"), and the triangle-soup type colliders and the
// navigation-mesh build share.
//
// Sizes, in the object's own space:
//   cube      1 x 1 x 1, centred on the origin
//   sphere    diameter 1, centred
//   cylinder  radius 0.5, height 2 along Y, centred
//   capsule   radius 0.5, height 2 along Y (caps included), centred
//   quad      1 x 1 in the XY plane, facing -Z
//   plane     10 x 10 in the XZ plane, facing +Y
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to; every
// primitive faces outward.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshData {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  std::size_t triangleCount() const { return indices.size() / 3; }
};

// The primitive of that name, shared and immutable, or null for an unknown name.
std::shared_ptr<const MeshData> FindPrimitiveMesh(std::string_view name);

// Appends the triangles of `mesh` transformed by `toWorld` to `out` (three points per
// triangle). A transform that mirrors (negative determinant) keeps the triangles facing out.
void AppendTriangles(const MeshData& mesh, const glm::mat4& toWorld, std::vector<glm::vec3>& out);

}  // namespace engine
