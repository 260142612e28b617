#pragma once
// The meshes and model pictures on the GPU, by the name a MeshRenderer or its material gives:
// the engine's primitives, the meshes of model files ("models/dog.glb#2.0") and their images
// ("models/dog.glb#image0"), each uploaded once.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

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

  // Null for a name that is neither a primitive nor a mesh of a model that loads (already
  // reported when the scene loaded). Model files come through `engine`'s model subsystem.
  const GpuMesh* Get(std::string_view name, Engine& engine);
  // The GL texture of a model image, 0 for none or one that does not decode.
  unsigned Texture(std::string_view name, Engine& engine);
  // A flat square of side 1 in the XZ plane facing +Y (ground blobs).
  const GpuMesh* GroundQuad();
  // Deletes everything uploaded, so each is made again from its file when next asked for.
  void Forget();

 private:
  std::filesystem::path contentDir_;
  std::map<std::string, std::unique_ptr<GpuMesh>, std::less<>> meshes_;
  std::map<std::string, unsigned, std::less<>> textures_;
};

}  // namespace engine::gl
