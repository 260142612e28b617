/*
 * Expands indexed triangles into separate vertices with normals and grows the bounds as they are
 * added. One path computes normals by gathering the faces that meet at each welded corner; the
 * other keeps the normals and texture coordinates a model supplies. Both leave out triangles that
 * have a bad index or almost no area, so the output can be shorter than the index list, or empty
 * with zero bounds.
 */
#include "engine/render/gl/mesh_shading.h"

#include <cmath>
#include <map>
#include <tuple>

namespace engine::gl {

namespace {

// Positions that differ by less than this are the same corner (primitives repeat seam points).
constexpr float kWeldStep = 1e-4f;

using Key = std::tuple<int64_t, int64_t, int64_t>;

// Rounds to a grid of kWeldStep: x = 0.5 and x = 0.50001 both become 5000, so such points share a
// map key.
Key KeyOf(glm::vec3 p) {
  return {static_cast<int64_t>(std::llround(p.x / kWeldStep)),
          static_cast<int64_t>(std::llround(p.y / kWeldStep)),
          static_cast<int64_t>(std::llround(p.z / kWeldStep))};
}

// Appends a vertex and grows the mesh's bounds to hold it.
void AddVertex(ShadedMesh& out, const glm::vec3& p, const glm::vec3& normal, const glm::vec2& uv) {
  // Starting from the first point keeps the origin out of the bounds of a mesh that lies away from
  // it.
  if (out.vertices.empty()) out.boundsMin = out.boundsMax = p;
  out.vertices.push_back({p, normal, uv});
  out.boundsMin = glm::min(out.boundsMin, p);
  out.boundsMax = glm::max(out.boundsMax, p);
}

}  // namespace

ShadedMesh ShadeMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                     float creaseDegrees) {
  struct Face {
    glm::vec3 p[3];
    glm::vec3 unit;
    glm::vec3 weighted;  // area-weighted normal
  };
  std::vector<Face> faces;
  faces.reserve(indices.size() / 3);
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Face f{{vertices[a], vertices[b], vertices[c]}, {}, {}};
    // The cross product is twice the triangle's area long, so summing these vectors lets large
    // faces count for more.
    f.weighted = glm::cross(f.p[1] - f.p[0], f.p[2] - f.p[0]);
    float length = glm::length(f.weighted);
    // Written as a negation so that a NaN length is rejected too.
    if (!(length > 1e-12f)) continue;
    f.unit = f.weighted / length;
    faces.push_back(f);
  }

  std::map<Key, std::vector<std::size_t>> facesAt;
  for (std::size_t i = 0; i < faces.size(); ++i)
    for (const glm::vec3& p : faces[i].p) facesAt[KeyOf(p)].push_back(i);

  // At 40 degrees this is about 0.766. Box faces meet at 90 degrees (cosine 0) and stay sharp,
  // while cylinder sides 15 degrees apart (0.966) blend.
  const float minCos = std::cos(creaseDegrees * 3.14159265f / 180.0f);
  ShadedMesh out;
  out.vertices.reserve(faces.size() * 3);
  for (const Face& f : faces) {
    for (const glm::vec3& p : f.p) {
      glm::vec3 sum(0.0f);
      for (std::size_t j : facesAt[KeyOf(p)])
        if (glm::dot(faces[j].unit, f.unit) >= minCos) sum += faces[j].weighted;
      float length = glm::length(sum);
      // The face's own normal steps in when the sum vanishes, as when a crease of 0 makes rounding
      // exclude even the face itself.
      AddVertex(out, p, length > 1e-12f ? sum / length : f.unit, glm::vec2(0.0f));
    }
  }
  return out;
}

ShadedMesh ShadeFlat(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                     const std::vector<glm::vec2>& uvs, const std::vector<uint32_t>& indices) {
  ShadedMesh out;
  out.vertices.reserve(indices.size());
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
    if (i[0] >= positions.size() || i[1] >= positions.size() || i[2] >= positions.size()) continue;
    glm::vec3 face =
        glm::cross(positions[i[1]] - positions[i[0]], positions[i[2]] - positions[i[0]]);
    const float length = glm::length(face);
    if (!(length > 1e-12f)) continue;
    face /= length;
    for (uint32_t v : i) {
      const glm::vec3& p = positions[v];
      // Decided per vertex, so arrays shorter than the positions work. Supplied normals pass
      // through unscaled and must already have unit length.
      AddVertex(out, p, v < normals.size() ? normals[v] : face,
                v < uvs.size() ? uvs[v] : glm::vec2(0.0f));
    }
  }
  return out;
}

}  // namespace engine::gl
