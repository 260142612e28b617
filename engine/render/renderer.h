#pragma once
// Renderers: something drawn with its own material instance. Turned off with SetEnabled(false).
//
// MeshRenderer draws a mesh: a primitive ("cube", "sphere", "cylinder", "capsule", "quad",
// "plane") or the path of a mesh file from the content folder ("meshes/sofa.mesh.json").
#include <string>

#include "engine/render/material.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Renderer : public Component {
 public:
  static void Reflect(TypeBuilder<Renderer>& t);

  // This renderer's own material; changing it changes no other renderer.
  Material& material() { return material_; }
  const Material& material() const { return material_; }
  void SetMaterial(Material m) { material_ = std::move(m); }

  bool castShadows = true;

 private:
  Material material_;
};

class MeshRenderer : public Renderer {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& t);

  const std::string& mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

 private:
  std::string mesh_ = "cube";
};

}  // namespace engine
