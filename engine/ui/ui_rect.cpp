/*
 * Works out an element's rectangle and maps points between it and the screen. Sizes are computed
 * on each call, climbing from parent to parent until a root screen canvas or a parent without a
 * UIRect ends the climb, so a resized parent takes effect at once. After creation the position
 * lives in the transform alone: the anchored position is read and written as an offset from a
 * point derived from the anchors and pivot.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_plane.h"

namespace engine {

namespace {
// A root screen canvas's own rectangle is the canvas, centred on its object.
Canvas* RootScreenCanvasOn(const SceneObject& obj) {
  Canvas* c = obj.GetComponent<Canvas>();
  if (c && c->isRootCanvas() && c->renderMode != CanvasRenderMode::WorldSpace) return c;
  return nullptr;
}
}  // namespace

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
  t.Field("anchorMin", &UIRect::anchorMin_)
      .Field("anchorMax", &UIRect::anchorMax_)
      .Field("pivot", &UIRect::pivot_)
      .Field("sizeDelta", &UIRect::sizeDelta_)
      .Field("anchoredPosition", &UIRect::anchoredPosition_);
}

UIRectArea UIRect::parentRect() const {
  Transform* parent = transform().parent();
  if (!parent) return {};
  // A UIRect is asked before a Canvas, so a nested canvas that has both gives its laid-out
  // rectangle.
  if (UIRect* r = parent->object().GetComponent<UIRect>()) return r->rect();
  if (Canvas* c = parent->object().GetComponent<Canvas>()) {
    glm::vec2 s = c->size();
    return {-s * 0.5f, s * 0.5f};
  }
  return {};
}

glm::vec2 UIRect::size() const {
  if (Canvas* c = RootScreenCanvasOn(object())) return c->size();
  UIRectArea pr = parentRect();
  // With anchors 0 and 1 in a parent 1000 wide, a sizeDelta of -40 gives 960; with equal anchors
  // the size is sizeDelta itself.
  return (anchorMax_ - anchorMin_) * pr.size() + sizeDelta_;
}

void UIRect::SetSize(glm::vec2 size) {
  UIRectArea pr = parentRect();
  sizeDelta_ = size - (anchorMax_ - anchorMin_) * pr.size();
}

// For a parent spanning -500..500 with anchors 0 and 0.5, the anchors fall at -500 and 0, and a
// pivot of 0.5 puts the reference at -250.
glm::vec2 UIRect::AnchorReference() const {
  UIRectArea pr = parentRect();
  glm::vec2 aMin = pr.min + anchorMin_ * pr.size();
  glm::vec2 aMax = pr.min + anchorMax_ * pr.size();
  return aMin + (aMax - aMin) * pivot_;
}

glm::vec2 UIRect::anchoredPosition() const {
  return glm::vec2(transform().localPosition()) - AnchorReference();
}

void UIRect::SetAnchoredPosition(glm::vec2 p) {
  glm::vec3 lp = transform().localPosition();
  glm::vec2 xy = AnchorReference() + p;
  transform().SetLocalPosition({xy.x, xy.y, lp.z});
}

glm::vec3 UIRect::localPosition() const {
  return transform().localPosition();
}
void UIRect::SetLocalPosition(glm::vec3 p) {
  transform().SetLocalPosition(p);
}

UIRectArea UIRect::rect() const {
  glm::vec2 s = size();
  glm::vec2 piv = RootScreenCanvasOn(object()) ? glm::vec2(0.5f) : pivot_;
  // The pivot is the local origin: a width of 200 with pivot 0.25 spans -50..150.
  glm::vec2 min = -piv * s;
  return {min, min + s};
}

Canvas* UIRect::canvas() const {
  return object().GetComponentInParent<Canvas>();
}

bool UIRect::ScreenToLocal(glm::vec2 screen, glm::vec2& local) const {
  Canvas* c = canvas();
  if (c && c->rootCanvas().renderMode == CanvasRenderMode::WorldSpace) {
    Camera* cam = c->eventCamera();
    if (!cam) return false;
    return ScreenToPlaneLocal(*cam, transform(), screen, local);
  }
  // Screen canvases are laid out in pixels: the world x, y of an element is its screen point.
  glm::vec3 world(screen, transform().position().z);
  local = glm::vec2(transform().InverseTransformPoint(world));
  return true;
}

glm::vec2 UIRect::LocalToScreen(glm::vec2 local) const {
  glm::vec3 world = transform().TransformPoint(glm::vec3(local, 0.0f));
  Canvas* c = canvas();
  if (c && c->rootCanvas().renderMode == CanvasRenderMode::WorldSpace)
    if (Camera* cam = c->eventCamera()) return glm::vec2(cam->WorldToScreenPoint(world));
  return glm::vec2(world);
}

glm::vec2 UIRect::ScreenCenter() const {
  return LocalToScreen(rect().center());
}

bool UIRect::ContainsScreenPoint(glm::vec2 screen) const {
  glm::vec2 local;
  return ScreenToLocal(screen, local) && rect().Contains(local);
}

void UIRect::OnCreate() {
  if (anchoredPosition_.set) {
    // Uses the parent's rectangle as it is now; a later resize of the parent leaves the local
    // position as it was.
    SetAnchoredPosition(anchoredPosition_.value);
    anchoredPosition_.set = false;
  }
}

}  // namespace engine
