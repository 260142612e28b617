/*
 * Turns mesh and image names into GL objects on first request and keeps them in two maps until
 * Forget. A name is looked up in its map first; on a miss the geometry is shaded and uploaded, or
 * the image decoded and uploaded, and the result is stored. Failures are stored as null or 0, so a
 * bad name is not loaded again before Forget. Returned mesh pointers and texture ids become
 * invalid at Forget, which needs a current context, as does the destructor that calls it.
 */
#include "engine/render/gl/mesh_library.h"

#include <cstddef>
#include <cstdio>

#include <epoxy/gl.h>
#include <stb_image.h>

#include "engine/math/primitive_mesh.h"
#include "engine/model/model.h"
#include "engine/model/model_system.h"
#include "engine/render/gl/internal/texture_upload.h"
#include "engine/render/gl/mesh_shading.h"

namespace engine::gl {

namespace {

// Copies the vertices into a static buffer, so the shaded mesh may be dropped afterwards. There is
// no index buffer: each run of three vertices is a triangle.
std::unique_ptr<GpuMesh> Upload(const ShadedMesh& shaded) {
  auto mesh = std::make_unique<GpuMesh>();
  mesh->vertexCount = static_cast<int>(shaded.vertices.size());
  mesh->boundsMin = shaded.boundsMin;
  mesh->boundsMax = shaded.boundsMax;
  glGenVertexArrays(1, &mesh->vao);
  glGenBuffers(1, &mesh->vbo);
  // The vertex array records the attribute layout together with the buffer bound at each
  // glVertexAttribPointer call, so both must be bound before the attributes are set.
  glBindVertexArray(mesh->vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(shaded.vertices.size() * sizeof(ShadedVertex)),
               shaded.vertices.data(), GL_STATIC_DRAW);
  // Locations 0, 1 and 2 carry position, normal and texture coordinates; shaders that draw these
  // meshes must use the same numbers.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadedVertex),
                        reinterpret_cast<void*>(offsetof(ShadedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadedVertex),
                        reinterpret_cast<void*>(offsetof(ShadedVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ShadedVertex),
                        reinterpret_cast<void*>(offsetof(ShadedVertex, uv)));
  glBindVertexArray(0);
  return mesh;
}

// The indices come from a name, so both are checked against the model: "models/dog.glb#2.0" asks
// for mesh 2, primitive 0, and gives null if the file has just two meshes.
const ModelPrimitive* FindPrimitive(const ModelAsset& a, int mesh, int primitive) {
  if (mesh < 0 || static_cast<std::size_t>(mesh) >= a.meshes.size()) return nullptr;
  const auto& prims = a.meshes[static_cast<std::size_t>(mesh)].primitives;
  if (primitive < 0 || static_cast<std::size_t>(primitive) >= prims.size()) return nullptr;
  return &prims[static_cast<std::size_t>(primitive)];
}

}  // namespace

MeshLibrary::~MeshLibrary() {
  Forget();
}

void MeshLibrary::Forget() {
  for (auto& [name, mesh] : meshes_) {
    if (!mesh) continue;
    glDeleteBuffers(1, &mesh->vbo);
    glDeleteVertexArrays(1, &mesh->vao);
  }
  for (auto& [name, texture] : textures_)
    if (texture) glDeleteTextures(1, &texture);
  meshes_.clear();
  textures_.clear();
}

const GpuMesh* MeshLibrary::Get(std::string_view name, Engine& engine) {
  // A stored null is returned here as well, without another attempt to load.
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
  std::unique_ptr<GpuMesh> mesh;
  std::string_view file;
  int meshIndex = 0, primitiveIndex = 0;
  if (auto primitive = FindPrimitiveMesh(name)) {
    mesh = Upload(ShadeMesh(primitive->vertices, primitive->indices));
  } else if (SplitModelMeshName(name, file, meshIndex, primitiveIndex)) {
    // The result stays in scope through the upload because the primitive found below points into
    // its model.
    ModelResult model = LoadModel(engine, file);
    if (model)
      if (const ModelPrimitive* p = FindPrimitive(*model.model, meshIndex, primitiveIndex))
        mesh = Upload(ShadeFlat(p->positions, p->normals, p->uvs, p->indices));
  }
  if (mesh && mesh->vertexCount == 0) mesh.reset();
  const GpuMesh* result = mesh.get();
  meshes_.emplace(std::string(name), std::move(mesh));
  return result;
}

unsigned MeshLibrary::Texture(std::string_view name, Engine& engine) {
  if (name.empty()) return 0;
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  unsigned texture = 0;
  const std::size_t hash = name.rfind("#image");
  int index = -1;
  if (hash != std::string_view::npos &&
      std::sscanf(std::string(name.substr(hash + 6)).c_str(), "%d", &index) == 1) {
    ModelResult model = LoadModel(engine, name.substr(0, hash));
    if (model && index >= 0 && static_cast<std::size_t>(index) < model.model->images.size()) {
      const ModelImage& image = model.model->images[static_cast<std::size_t>(index)];
      int w = 0, h = 0, channels = 0;
      stbi_uc* pixels =
          image.encoded.empty()
              ? nullptr
              : stbi_load_from_memory(image.encoded.data(), static_cast<int>(image.encoded.size()),
                                      &w, &h, &channels, 4);
      if (pixels) {
        // Repeat wrapping lets texture coordinates outside 0..1 tile the image.
        texture = UploadRgbaTexture(w, h, pixels, GL_REPEAT);
        stbi_image_free(pixels);
      }
    }
  }
  textures_.emplace(std::string(name), texture);
  return texture;
}

const GpuMesh* MeshLibrary::GroundQuad() {
  // Kept in the same map as the named meshes, so Forget frees it too.
  constexpr std::string_view kName = "#ground-quad";
  if (auto it = meshes_.find(kName); it != meshes_.end()) return it->second.get();
  std::vector<glm::vec3> v = {
      {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  // This winding gives cross((0, 0, 1), (1, 0, 1)) = (0, 1, 0) for the first triangle, and the
  // second also faces +Y.
  std::vector<uint32_t> i = {0, 1, 2, 0, 2, 3};
  auto mesh = Upload(ShadeMesh(v, i));
  const GpuMesh* result = mesh.get();
  meshes_.emplace(std::string(kName), std::move(mesh));
  return result;
}

}  // namespace engine::gl
