#include "engine/render/gl/mesh_library.h"

#include <cstddef>

#include <epoxy/gl.h>

#include "engine/math/primitive_mesh.h"
#include "engine/render/gl/mesh_shading.h"
#include "engine/render/mesh_file.h"

namespace engine::gl {

namespace {

std::unique_ptr<GpuMesh> Upload(const ShadedMesh& shaded) {
  auto mesh = std::make_unique<GpuMesh>();
  mesh->vertexCount = static_cast<int>(shaded.vertices.size());
  mesh->boundsMin = shaded.boundsMin;
  mesh->boundsMax = shaded.boundsMax;
  glGenVertexArrays(1, &mesh->vao);
  glGenBuffers(1, &mesh->vbo);
  glBindVertexArray(mesh->vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh->vbo);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(shaded.vertices.size() * sizeof(ShadedVertex)),
               shaded.vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShadedVertex),
                        reinterpret_cast<void*>(offsetof(ShadedVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShadedVertex),
                        reinterpret_cast<void*>(offsetof(ShadedVertex, normal)));
  glBindVertexArray(0);
  return mesh;
}

}  // namespace

MeshLibrary::~MeshLibrary() {
  for (auto& [name, mesh] : meshes_) {
    if (!mesh) continue;
    glDeleteBuffers(1, &mesh->vbo);
    glDeleteVertexArrays(1, &mesh->vao);
  }
}

const GpuMesh* MeshLibrary::Get(std::string_view name) {
  if (auto it = meshes_.find(name); it != meshes_.end()) return it->second.get();
  std::unique_ptr<GpuMesh> mesh;
  if (auto primitive = FindPrimitiveMesh(name)) {
    mesh = Upload(ShadeMesh(primitive->vertices, primitive->indices));
  } else if (IsPrimitiveMeshName(name) == false && !name.empty()) {
    MeshFileResult file = LoadMeshFile(contentDir_ / std::string(name), std::string(name));
    if (file) mesh = Upload(ShadeMesh(file.mesh->vertices, file.mesh->indices));
  }
  if (mesh && mesh->vertexCount == 0) mesh.reset();
  const GpuMesh* result = mesh.get();
  meshes_.emplace(std::string(name), std::move(mesh));
  return result;
}

const GpuMesh* MeshLibrary::GroundQuad() {
  constexpr std::string_view kName = "#ground-quad";
  if (auto it = meshes_.find(kName); it != meshes_.end()) return it->second.get();
  std::vector<glm::vec3> v = {
      {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
  std::vector<uint32_t> i = {0, 1, 2, 0, 2, 3};
  auto mesh = Upload(ShadeMesh(v, i));
  const GpuMesh* result = mesh.get();
  meshes_.emplace(std::string(kName), std::move(mesh));
  return result;
}

}  // namespace engine::gl
