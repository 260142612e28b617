/*
 * Draws one frame by turning the engine's camera and lights into a FrameView, clearing the target
 * and running the passes over it in a fixed order: effects update, scene with shadows and glows
 * inside it, particles and trails, user interface, overlay text. The passes share that view, which
 * lives on the stack of Draw. Without a camera the 3D passes are skipped, while the effects still
 * update and the interface is still drawn. SetTarget and SetOverlayText just store values that the
 * next Draw reads.
 */
#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/core/engine.h"
#include "engine/math/screen_fit.h"
#include "engine/model/model_pose.h"
#include "engine/render/camera.h"
#include "engine/render/gl/effects_pass.h"
#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/mesh_library.h"
#include "engine/render/gl/scene_pass.h"
#include "engine/render/gl/ui_pass.h"
#include "engine/render/light.h"

namespace engine {

struct GlRenderer::Impl {
  explicit Impl(const std::filesystem::path& contentDir) : meshes(contentDir), ui(contentDir) {}
  gl::MeshLibrary meshes;
  gl::ScenePass scene;
  gl::EffectsPass effects;
  gl::UiPass ui;
  unsigned framebuffer = 0;
  Engine* engine = nullptr;             // while a frame is drawn
  const gl::FrameView* view = nullptr;  // that frame's view
  int width = 1;
  int height = 1;
  std::string overlay;
};

namespace {

// [Units: linear RGB] the target around the picture
constexpr glm::vec3 kFill(0.035f, 0.04f, 0.055f);

gl::FrameView MakeView(Engine& engine, int width, int height) {
  gl::FrameView v;
  v.screenSize = engine.screenSize();
  const PixelRect picture = FitScreenPixels(width, height, v.screenSize);
  v.x = picture.x;
  v.y = picture.y;
  v.width = picture.width;
  v.height = picture.height;
  v.time = engine.time().time;
  v.deltaTime = engine.time().deltaTime;
  v.frame = engine.time().frameCount;
  if (Camera* cam = Camera::Main(engine)) {
    v.hasCamera = true;
    v.view = cam->viewMatrix();
    v.projection = cam->projectionMatrix();
    // Column vectors: the view matrix applies first, then the projection.
    v.viewProjection = v.projection * v.view;
    const Transform& t = cam->transform();
    v.cameraPosition = t.position();
    v.cameraRight = t.right();
    v.cameraUp = t.up();
    v.cameraForward = t.forward();
    // The clamp keeps the half angle below 90 degrees, where the tangent blows up. A field of view
    // of 60 gives tan(30 degrees), about 0.577, the same as the FrameView default.
    v.tanHalfFov = std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
  }
  // The sun: the first directional light; a soft default from above without one.
  v.lightColor = glm::vec3(0.5f);
  std::vector<Light*> points;
  bool sun = false;
  for (Light* light : engine.FindAll<Light>()) {
    if (!light->isActiveAndEnabled()) continue;
    if (light->type == LightType::Directional) {
      // The first enabled directional light wins, even at intensity 0; later ones are ignored
      // rather than added.
      if (sun) continue;
      sun = true;
      v.toLight = -light->transform().forward();
      // A negative intensity counts as 0. White light at intensity 1 comes out as 0.62 per
      // channel.
      v.lightColor = glm::vec3(light->color) * std::max(light->intensity, 0.0f) * 0.62f;
    } else if (light->intensity > 0.0f) {
      points.push_back(light);
    }
  }
  // The default direction (0.3, 0.8, -0.5) is about 0.99 long, so it needs this as well to meet
  // the unit length FrameView promises.
  v.toLight = glm::normalize(v.toLight);
  v.skyAmbient = glm::vec3(0.56f, 0.58f, 0.63f);
  v.groundAmbient = glm::vec3(0.36f, 0.34f, 0.32f);
  // Nearest to the camera first, so that the cut at kMaxPointLights drops the farthest lights.
  // Without a camera the distances are taken from the world origin.
  std::sort(points.begin(), points.end(), [&](Light* a, Light* b) {
    return glm::length(a->transform().position() - v.cameraPosition) <
           glm::length(b->transform().position() - v.cameraPosition);
  });
  for (Light* p : points) {
    if (static_cast<int>(v.pointLights.size()) >= gl::kMaxPointLights) break;
    // Intensity is capped at 4, so a white light set to 10 gives 4 * 0.45 = 1.8 per channel. The
    // range is kept above 0.
    v.pointLights.push_back({p->transform().position(),
                             glm::vec3(p->color) * std::min(p->intensity, 4.0f) * 0.45f,
                             std::max(p->range, 0.01f)});
  }
  return v;
}

}  // namespace

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(const std::filesystem::path& contentDir,
                                               std::string& error) {
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  r->impl_ = std::make_unique<Impl>(contentDir);
  if (!r->impl_->scene.Init(error) || !r->impl_->effects.Init(error) || !r->impl_->ui.Init(error))
    return nullptr;
  // The callback keeps this reference. Impl is on the heap, so its address holds when the returned
  // pointer is moved.
  Impl& m = *r->impl_;
  m.ui.SetModelViewDrawer(
      [&m](const ModelView& models, glm::vec4 tint, glm::vec2 min, glm::vec2 max) {
        if (m.engine && m.view)
          m.scene.DrawModelView(*m.engine, m.meshes, *m.view, models, tint, min, max);
      });
  return r;
}

void GlRenderer::SetTarget(unsigned framebuffer, int width, int height) {
  impl_->framebuffer = framebuffer;
  // A 0 x 0 size is stored as 1 x 1, which keeps later aspect and viewport sizes positive.
  impl_->width = std::max(width, 1);
  impl_->height = std::max(height, 1);
}

void GlRenderer::SetOverlayText(std::string text) {
  impl_->overlay = std::move(text);
}

std::pair<glm::vec2, glm::vec2> GlRenderer::OverlayArea(glm::vec2 screen) {
  return gl::UiPass::OverlayArea(screen);
}

void GlRenderer::ForgetFiles() {
  impl_->meshes.Forget();
  impl_->ui.ForgetPictures();
}

void GlRenderer::Draw(Engine& engine) {
  Impl& m = *impl_;
  // Models take the poses of their animation controllers only for the picture.
  PoseModels(engine);
  gl::FrameView view = MakeView(engine, m.width, m.height);
  view.framebuffer = m.framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, m.framebuffer);
  // glClear obeys the scissor box and the colour, depth and stencil masks, so whatever earlier
  // drawing left set must be undone before clearing.
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);  // the engine's triangles face out when clockwise on screen
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilMask(0xFF);
  glm::vec4 background(0.08f, 0.09f, 0.12f, 1.0f);
  if (Camera* cam = Camera::Main(engine)) background = cam->backgroundColor;
  glClearDepth(1.0);
  glClearStencil(0);
  // A 1920 x 1080 target with a 1080 x 1920 screen gets a picture roughly 608 wide: the whole
  // target is cleared to the fill colour first, then the picture's rectangle to the background.
  // glClear ignores the viewport, hence the scissor.
  const bool bars = view.width != m.width || view.height != m.height;
  if (bars) {
    glViewport(0, 0, m.width, m.height);
    glClearColor(kFill.r, kFill.g, kFill.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Only the clear needs the scissor: drawing stays inside the viewport anyway.
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
  }
  glViewport(view.x, view.y, view.width, view.height);
  glClearColor(background.r, background.g, background.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  m.effects.Update(engine, view);
  if (view.hasCamera) {
    // Shadows and glows go in as a callback because the scene pass decides at which point of its
    // own drawing they run.
    m.scene.Draw(engine, m.meshes, view, [&] { m.effects.DrawShadowsAndGlows(engine, view); });
    m.effects.DrawParticlesAndTrails(view);
  }
  // The interface may hold model views, whose drawer reads these two pointers. They are reset
  // right after, since the view dies with this call.
  m.engine = &engine;
  m.view = &view;
  m.ui.Draw(engine, view);
  m.engine = nullptr;
  m.view = nullptr;
  m.ui.DrawOverlay(m.overlay, view);
}

std::string GlRenderer::ContextDescription() {
  // glGetString returns null on an error, and a std::string must not be built from null.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return std::string(version ? version : "?") + ", " + (renderer ? renderer : "?");
}

}  // namespace engine
