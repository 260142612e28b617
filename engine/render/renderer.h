#pragma once
// Renderers: something drawn with its own material instance. Turned off with SetEnabled(false).
//
// MeshRenderer draws a mesh: a primitive ("cube", "sphere", "cylinder", "capsule", "quad",
// "plane"), or, set by a Model, a mesh of a model file ("models/dog.glb#2.0"). A scene file that
// names anything but a primitive fails to load.
#include <string>

#include "engine/render/material.h"
#include "engine/render/mesh_name.h"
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

class MeshRenderer final : public Renderer {
 public:
  static void Reflect(TypeBuilder<MeshRenderer>& t);

  // A primitive name or a model mesh name (see mesh_name.h).
  const std::string& mesh() const { return mesh_.name; }
  void SetMesh(std::string mesh) { mesh_.name = std::move(mesh); }

 private:
  MeshName mesh_;
};

}  // namespace engine
