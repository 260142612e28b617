#pragma once
// Turns an indexed triangle mesh into the vertex stream the renderer draws: three vertices per
// triangle, each with a normal averaged over the neighbouring triangles that meet it at less than
// the crease angle. Curved primitives (spheres, capsules, cylinder sides) come out smooth and box
// edges stay sharp.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::gl {

struct ShadedVertex {
  glm::vec3 position;
  glm::vec3 normal;  // unit length
  glm::vec2 uv;      // texture coordinates (0, 0 where the mesh has none)
};

struct ShadedMesh {
  std::vector<ShadedVertex> vertices;  // three per triangle
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
};

// Indices out of range and degenerate triangles are skipped.
ShadedMesh ShadeMesh(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                     float creaseDegrees = 40.0f);

// A model's triangles as they are: each vertex keeps the normal and texture coordinates it was
// given (`normals` / `uvs` empty: its triangle's own normal and (0, 0)). Indices out of range and
// degenerate triangles are skipped.
ShadedMesh ShadeFlat(const std::vector<glm::vec3>& positions, const std::vector<glm::vec3>& normals,
                     const std::vector<glm::vec2>& uvs, const std::vector<uint32_t>& indices);

}  // namespace engine::gl
