#pragma once
// The 3D part of a frame: every active mesh renderer lit by the sun, the ambient light and up to
// kMaxPointLights point lights; opaque queues first, then the alpha-blended ones back to front;
// outlines around objects that carry an Outline. Opaque renderers that cast shadows darken what
// lies behind them from the sun, within a square of the world around where the camera looks.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/gl_program.h"

namespace engine {
class Engine;
class Material;
class ModelView;
}  // namespace engine

namespace engine::gl {

class MeshLibrary;
struct GpuMesh;

// How one material is drawn, read from its queue, keywords and blend properties.
struct DrawState {
  int queue = 2000;
  bool blended = false;
  bool depthWrite = true;
  unsigned sourceFactor = 0;  // GL blend factors (when blended)
  unsigned destinationFactor = 0;
  bool premultiply = false;
  float emission = 0.0f;
};
DrawState ReadDrawState(const Material& material);

class ScenePass {
 public:
  ScenePass() = default;
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  bool Init(std::string& error);
  // Draws opaque geometry; `afterOpaque` runs between the opaque and the blended queues (ground
  // shadows, glows), then the blended geometry is drawn.
  template <class F>
  void Draw(Engine& engine, MeshLibrary& meshes, const FrameView& view, F&& afterOpaque) {
    Collect(engine, meshes, view);
    DrawShadowMap(view);
    DrawOpaque(view);
    afterOpaque();
    DrawBlended(view);
  }
  // The models below `modelView` in its rectangle, `min` to `max` in the engine's screen pixels,
  // seen by a camera of their own and lit by the frame's sun as the main camera sees it. The
  // world pass leaves them out. Leaves the viewport whole and depth testing off.
  void DrawModelView(Engine& engine, MeshLibrary& meshes, const FrameView& view,
                     const ModelView& modelView, glm::vec4 tint, glm::vec2 min, glm::vec2 max);

 private:
  struct Item {
    const GpuMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    DrawState state;
    float depth = 0.0f;  // view-space distance of the mesh centre
    bool mirrored = false;
    bool castsShadow = false;
    unsigned texture = 0;  // GL texture of the material's picture, 0 for none
  };
  struct OutlineItem {
    const GpuMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    float width = 2.0f;  // [Units: px] of the engine's screen
  };

  void Collect(Engine& engine, MeshLibrary& meshes, const FrameView& view);
  void DrawOpaque(const FrameView& view);
  void DrawBlended(const FrameView& view);
  void DrawOutlines(const FrameView& view);
  void DrawShadowMap(const FrameView& view);
  void SetFrameUniforms(const FrameView& view);
  void DrawItem(const Item& item);

  Program program_;
  Program depthProgram_;
  unsigned shadowFramebuffer_ = 0;
  unsigned shadowTexture_ = 0;
  glm::mat4 lightViewProjection_{1.0f};
  bool shadows_ = false;
  std::vector<Item> items_;
  std::vector<Item> inset_;  // the models of one ModelView
  std::vector<OutlineItem> outlines_;
};

}  // namespace engine::gl
