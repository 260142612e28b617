/*
 * Lists the renderers' reflected fields; MeshRenderer inherits the material and shadow fields and
 * adds its mesh.
 */
#include "engine/render/renderer.h"

namespace engine {

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
  t.Field("material", &Renderer::material_).Field("castShadows", &Renderer::castShadows);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
  t.Inherit<Renderer>().Field("mesh", &MeshRenderer::mesh_);
}

}  // namespace engine
