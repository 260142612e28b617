#pragma once
// The render subsystem: steps particle effects in the animation phase and, in the render phase,
// hands the world to a drawing backend when the window has set one (headless: none).
#include "engine/core/subsystem.h"

namespace engine {

class Engine;
class TypeRegistry;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void Draw(Engine& engine) = 0;
  // The content files may have changed (Subsystem::ForgetFiles).
  virtual void ForgetFiles() {}
};

class RenderSystem final : public Subsystem {
 public:
  explicit RenderSystem(Engine& engine) : engine_(engine) {}

  void UpdateAnimation(float dt) override;
  void Render() override;
  void ForgetFiles() override {
    if (backend_) backend_->ForgetFiles();
  }

  void SetBackend(RenderBackend* backend) { backend_ = backend; }  // not owned
  RenderBackend* backend() const { return backend_; }

 private:
  Engine& engine_;
  RenderBackend* backend_ = nullptr;
};

// Registers MeshRenderer, Camera, Light, ParticleEffect, Trail, LodGroup, Outline, BlobShadow
// and Billboard.
void RegisterRenderTypes(TypeRegistry& types);
RenderSystem& AddRenderSystem(Engine& engine);

}  // namespace engine
