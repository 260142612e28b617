#pragma once
// The meshes on the GPU, by the name a MeshRenderer gives: the engine's primitives and mesh
// files from the content folder, each uploaded once.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine::gl {

struct GpuMesh {
  unsigned vao = 0;
  unsigned vbo = 0;
  int vertexCount = 0;
  glm::vec3 boundsMin{0.0f};
  glm::vec3 boundsMax{0.0f};
  glm::vec3 center() const { return (boundsMin + boundsMax) * 0.5f; }
};

class MeshLibrary {
 public:
  explicit MeshLibrary(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  // Null for a name that is neither a primitive nor a mesh file that loads (already reported
  // when the scene loaded).
  const GpuMesh* Get(std::string_view name);
  // A flat square of side 1 in the XZ plane facing +Y (ground blobs).
  const GpuMesh* GroundQuad();

 private:
  std::filesystem::path contentDir_;
  std::map<std::string, std::unique_ptr<GpuMesh>, std::less<>> meshes_;
};

}  // namespace engine::gl
