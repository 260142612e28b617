/*
 * Works out a canvas's scale, size, draw order and camera, and converts points between screen
 * pixels and canvas units. Nested canvases take render mode, camera and reference resolution from
 * the outermost canvas. For screen modes the layout step writes centre and scale into the
 * transform, and the conversions read them back from there, so it has to run before they give
 * correct results.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/screen_plane.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("renderMode", &Canvas::renderMode)
      .Field("camera", &Canvas::worldCamera)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

bool Canvas::isRootCanvas() const {
  Transform* parent = transform().parent();
  return !parent || !parent->object().GetComponentInParent<Canvas>();
}

// The walk goes on to the top of the hierarchy, so the last canvas found, the outermost, wins;
// with none above, it is this one.
Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (Canvas* c = p->object().GetComponent<Canvas>()) root = c;
  return *root;
}

float Canvas::scaleFactor() const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  if (root.renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
  glm::vec2 screen = engine().screenSize();
  glm::vec2 ref = root.referenceResolution;
  // A zero or negative size gives no usable ratio or logarithm.
  if (ref.x <= 0.0f || ref.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  float match = std::clamp(root.matchWidthOrHeight, 0.0f, 1.0f);
  float logW = std::log2(screen.x / ref.x);
  float logH = std::log2(screen.y / ref.y);
  // Blending logarithms makes the mix geometric. With reference 800x600 and screen 1600x600, match
  // 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
  return std::exp2(logW + (logH - logW) * match);
}

glm::vec2 Canvas::size() const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  bool screenRoot = isRootCanvas() && renderMode != CanvasRenderMode::WorldSpace;
  // Pixels become canvas units: 1600x600 at scale 2 is 800x300.
  if (screenRoot) return engine().screenSize() / scaleFactor();
  // A world canvas or a nested one is as large as its own rectangle.
  if (UIRect* r = object().GetComponent<UIRect>()) return r->size();
  return isRootCanvas() ? referenceResolution : root.size();
}

int Canvas::effectiveSortingOrder() const {
  // An override ends the climb, so canvases nested below it without their own inherit its order,
  // not the root's.
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  Transform* parent = transform().parent();
  Canvas* above = parent ? parent->object().GetComponentInParent<Canvas>() : nullptr;
  return above ? above->effectiveSortingOrder() : sortingOrder;
}

Camera* Canvas::eventCamera() const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  if (root.renderMode == CanvasRenderMode::ScreenSpaceOverlay) return nullptr;
  // An assigned camera wins in both remaining modes; only world space falls back to the main one,
  // so null is possible.
  if (Camera* c = root.worldCamera.get()) return c;
  return root.renderMode == CanvasRenderMode::WorldSpace ? Camera::Main(engine()) : nullptr;
}

bool Canvas::ScreenToCanvasLocal(glm::vec2 screen, glm::vec2& local) const {
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  if (root.renderMode != CanvasRenderMode::WorldSpace) {
    // Screen canvases are laid out in pixels; the camera one maps the same way.
    local = glm::vec2(transform().InverseTransformPoint(glm::vec3(screen, 0.0f)));
    return true;
  }
  Camera* cam = eventCamera();
  // `local` is left unwritten here.
  if (!cam) return false;
  return ScreenToPlaneLocal(*cam, transform(), screen, local);
}

glm::vec2 Canvas::CanvasLocalToScreen(glm::vec2 local) const {
  glm::vec3 world = transform().TransformPoint(glm::vec3(local, 0.0f));
  const Canvas& root = const_cast<Canvas*>(this)->rootCanvas();
  if (root.renderMode == CanvasRenderMode::WorldSpace)
    if (Camera* cam = eventCamera()) return glm::vec2(cam->WorldToScreenPoint(world));
  return glm::vec2(world);
}

void Canvas::UpdateLayout() {
  if (!isRootCanvas() || renderMode == CanvasRenderMode::WorldSpace) return;
  glm::vec2 screen = engine().screenSize();
  // One world unit is one pixel, and canvas local (0, 0) lands at the middle of the screen.
  glm::vec3 centre(screen * 0.5f, 0.0f);
  float s = scaleFactor();
  if (transform().position() != centre) transform().SetPosition(centre);
  if (transform().rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f))
    transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (transform().localScale() != glm::vec3(s)) transform().SetLocalScale(glm::vec3(s));
}

void Canvas::OnCreate() {
  UpdateLayout();
}

}  // namespace engine
