#pragma once
// What a MeshRenderer draws. Scene files name a primitive ("cube", "sphere", "cylinder",
// "capsule", "quad", "plane"; the shapes and sizes of engine/physics/primitive_mesh.h); shaped
// things come from model files through a Model component (engine/model/model.h), whose
// renderers name a mesh of their model ("models/dog.glb#2.0") from code.
#include <string>
#include <string_view>

#include "engine/scene/scene_object.h"

namespace engine {

bool IsPrimitiveMeshName(std::string_view name);

// The `mesh` field of a MeshRenderer: a primitive name.
struct MeshName {
  std::string name = "cube";
};

template <>
struct FieldCodec<MeshName> {
  static void Read(const FieldSource& s, MeshName& v, LoadContext& ctx);
  static void Remap(MeshName&, const CloneMap&) {}
};

}  // namespace engine
