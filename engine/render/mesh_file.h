#pragma once
// What a MeshRenderer draws: a primitive by name ("cube", "sphere", "cylinder", "capsule",
// "quad", "plane"; the shapes and sizes of engine/math/primitive_mesh.h) or a mesh file from
// the content folder ("meshes/sofa.mesh.json"):
//   {"vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...]}
// ("triangles" left out: every three vertices make one triangle; object-space units).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

bool IsPrimitiveMeshName(std::string_view name);

struct MeshGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle, each < vertices.size()
};

struct MeshFileResult {
  std::shared_ptr<const MeshGeometry> mesh;  // null on failure
  std::string error;                         // "label: triangles[4]: index 9 out of range"
  explicit operator bool() const { return mesh != nullptr; }
};

MeshFileResult ParseMeshFile(std::string_view text, const std::string& label);
MeshFileResult LoadMeshFile(const std::filesystem::path& file, const std::string& label);

// The `mesh` field of a MeshRenderer: a primitive name or a mesh file that must load.
struct MeshName {
  std::string name = "cube";
};

template <>
struct FieldCodec<MeshName> {
  static void Read(const FieldSource& s, MeshName& v, LoadContext& ctx);
  static void Remap(MeshName&, const CloneMap&) {}
};

}  // namespace engine
