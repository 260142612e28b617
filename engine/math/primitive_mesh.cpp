/*
 * Builds the primitive meshes in code and finds them by name. Flat shapes come from AddFace, round
 * ones from MakeRevolved, which turns a profile about Y. Primitives fills one table on its first
 * call, and FindPrimitiveMesh hands out shared pointers from it. AppendTriangles flattens a mesh
 * into a plain list of transformed points.
 */
#include "engine/math/primitive_mesh.h"

#include <cmath>
#include <string>
#include <utility>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

// One square face of half-size `half` around `centre`, facing cross(u, v).
void AddFace(MeshData& m, glm::vec3 centre, glm::vec3 u, glm::vec3 v, float half) {
  // Taken before the pushes, so the indices refer to this face's own four corners however many
  // faces came before.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  u *= half;
  v *= half;
  m.vertices.push_back(centre - u - v);
  m.vertices.push_back(centre + u - v);
  m.vertices.push_back(centre + u + v);
  m.vertices.push_back(centre - u + v);
  // The triangles 0-1-2 and 0-2-3 share a diagonal and both wind from u to v, which gives the
  // cross(u, v) normal.
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData MakeCube() {
  MeshData m;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // Swapping u and v turns a face round: y x z points to +X, z x y to -X.
  AddFace(m, 0.5f * x, y, z, 0.5f);
  AddFace(m, -0.5f * x, z, y, 0.5f);
  AddFace(m, 0.5f * y, z, x, 0.5f);
  AddFace(m, -0.5f * y, x, z, 0.5f);
  AddFace(m, 0.5f * z, x, y, 0.5f);
  AddFace(m, -0.5f * z, y, x, 0.5f);
  return m;
}

// A surface of revolution about Y through the profile points (radius, y), bottom to top.
// Shapes built this way are convex and contain the origin, so a triangle faces outward exactly
// when its normal points away from the origin.
MeshData MakeRevolved(const std::vector<glm::vec2>& profile, int segments) {
  MeshData m;
  for (const glm::vec2& p : profile) {
    for (int s = 0; s < segments; ++s) {
      const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      m.vertices.emplace_back(p.x * std::sin(a), p.y, p.x * std::cos(a));
    }
  }
  // The modulo joins the last column to the first: with 16 segments, s = 16 on ring 2 is vertex
  // 32, the same as s = 0.
  auto at = [segments](std::size_t ring, int s) {
    return static_cast<uint32_t>(ring * static_cast<std::size_t>(segments) +
                                 static_cast<std::size_t>(s % segments));
  };
  auto add = [&m](uint32_t a, uint32_t b, uint32_t c) {
    const glm::vec3 pa = m.vertices[a], pb = m.vertices[b], pc = m.vertices[c];
    const glm::vec3 n = glm::cross(pb - pa, pc - pa);
    // A ring at a pole has all its vertices in practically one point, so one triangle of each pair
    // has no area. The threshold is above zero because the cosine at the pole is not exactly zero
    // in float.
    if (glm::dot(n, n) < 1e-12f) return;  // collapsed at a pole
    // The sum of the corners points from the origin toward the triangle's centre, so a negative
    // dot means the winding faces inward.
    if (glm::dot(n, pa + pb + pc) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
  };
  for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      add(at(r, s), at(r, s + 1), at(r + 1, s + 1));
      add(at(r, s), at(r + 1, s + 1), at(r + 1, s));
    }
  }
  return m;
}

std::vector<glm::vec2> HemisphereProfile(float radius, float centreY, bool top, int rings) {
  std::vector<glm::vec2> out;
  for (int i = 0; i <= rings; ++i) {
    // Bottom: from the pole up to the equator; top: from the equator up to the pole.
    const float t = static_cast<float>(i) / static_cast<float>(rings);
    // The angle runs from -90 to 0 degrees for the bottom and 0 to 90 for the top; four rings give
    // steps of 22.5.
    const float a = top ? t * glm::half_pi<float>() : (t - 1.0f) * glm::half_pi<float>();
    out.emplace_back(radius * std::cos(a), centreY + radius * std::sin(a));
  }
  return out;
}

MeshData MakeSphere() {
  auto profile = HemisphereProfile(0.5f, 0.0f, false, 5);
  auto top = HemisphereProfile(0.5f, 0.0f, true, 5);
  // Both halves contain the equator, so the top's copy is skipped: 6 + 5 = 11 rings.
  profile.insert(profile.end(), top.begin() + 1, top.end());
  return MakeRevolved(profile, 16);
}

MeshData MakeCapsule() {
  auto profile = HemisphereProfile(0.5f, -0.5f, false, 4);
  auto top = HemisphereProfile(0.5f, 0.5f, true, 4);
  // Here both equators stay, at y -0.5 and 0.5, and the band between them forms the straight side.
  profile.insert(profile.end(), top.begin(), top.end());
  return MakeRevolved(profile, 16);
}

MeshData MakeCylinder() {
  // The end points at radius 0 close the cylinder with flat discs.
  return MakeRevolved({{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}}, 16);
}

MeshData MakeQuad() {
  MeshData m;
  AddFace(m, glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), 0.5f);
  return m;
}

MeshData MakePlane() {
  MeshData m;
  AddFace(m, glm::vec3(0.0f), glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), 5.0f);
  return m;
}

struct Primitive {
  const char* name;
  std::shared_ptr<const MeshData> mesh;
};

const std::vector<Primitive>& Primitives() {
  // All six meshes are built at the first lookup, whichever is asked for; the language makes this
  // initialization run once even with several threads.
  static const std::vector<Primitive> all = {
      {"cube", std::make_shared<const MeshData>(MakeCube())},
      {"sphere", std::make_shared<const MeshData>(MakeSphere())},
      {"cylinder", std::make_shared<const MeshData>(MakeCylinder())},
      {"capsule", std::make_shared<const MeshData>(MakeCapsule())},
      {"quad", std::make_shared<const MeshData>(MakeQuad())},
      {"plane", std::make_shared<const MeshData>(MakePlane())},
  };
  return all;
}

}  // namespace

std::shared_ptr<const MeshData> FindPrimitiveMesh(std::string_view name) {
  // Names must match exactly, including case.
  for (const Primitive& p : Primitives())
    if (name == p.name) return p.mesh;
  return nullptr;
}

void AppendTriangles(const MeshData& mesh, const glm::mat4& toWorld, std::vector<glm::vec3>& out) {
  const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
  const std::size_t n = mesh.vertices.size();
  // An incomplete triple at the end is ignored.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    // A triangle with an index past the vertices is dropped whole, so the output stays in groups
    // of three.
    if (a >= n || b >= n || c >= n) continue;
    // Mirroring reverses the winding, and swapping two corners reverses it back.
    if (mirrored) std::swap(b, c);
    for (uint32_t i : {a, b, c}) out.emplace_back(toWorld * glm::vec4(mesh.vertices[i], 1.0f));
  }
}

}  // namespace engine
