/*
 * Connects rendering to the engine: it advances live particle effects, passes the engine to the
 * drawing backend and registers the component types under their names.
 */
#include "engine/render/render_system.h"

#include "engine/core/engine.h"
#include "engine/render/billboard.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/lod_group.h"
#include "engine/render/outline.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer.h"
#include "engine/render/trail.h"

namespace engine {

// Effects that are stopped, disabled or on inactive objects are passed over, so their clocks stand
// still.
void RenderSystem::UpdateAnimation(float dt) {
  for (ParticleEffect* p : engine_.FindLive<ParticleEffect>())
    if (p->isPlaying() && p->isActiveAndEnabled()) p->Advance(dt);
}

// Without a backend this does nothing.
void RenderSystem::Render() {
  if (backend_) backend_->Draw(engine_);
}

void RegisterRenderTypes(TypeRegistry& types) {
  types.Add<MeshRenderer>("MeshRenderer");
  types.Add<Camera>("Camera");
  types.Add<Light>("Light");
  types.Add<ParticleEffect>("ParticleEffect");
  types.Add<Trail>("Trail");
  types.Add<LodGroup>("LodGroup");
  types.Add<Outline>("Outline");
  types.Add<BlobShadow>("BlobShadow");
  types.Add<Billboard>("Billboard");
}

// Repeated calls are harmless: an engine that already has the subsystem gets that one back, with
// its backend kept.
RenderSystem& AddRenderSystem(Engine& engine) {
  if (RenderSystem* existing = engine.Get<RenderSystem>()) return *existing;
  return engine.AddSubsystem<RenderSystem>(engine);
}

}  // namespace engine
