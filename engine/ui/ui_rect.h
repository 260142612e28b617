#pragma once
// UIRect: the rectangle of a user-interface element inside its parent's rectangle.
//
// The anchors (fractions of the parent's rectangle) give a reference rectangle; the element's
// size is that rectangle's size plus `sizeDelta`, and its pivot sits at the pivot's point of the
// reference rectangle plus the anchored position. The object's transform holds the position
// (local x, y in the parent's canvas units, from the parent's pivot), so moving the transform
// moves the element and anchoredPosition() follows. The scene's `anchoredPosition` is laid out
// once, when the element is created.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

class Canvas;

struct UIRectArea {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y;
  }
};

// A scene-set anchored position, laid out once when the element is created; the flag is cleared
// then, so a clone of a live element keeps the position copied with its transform.
struct PendingAnchoredPosition {
  glm::vec2 value{0.0f};
  bool set = false;
};

template <>
struct FieldCodec<PendingAnchoredPosition> {
  static void Read(const FieldSource& s, PendingAnchoredPosition& v, LoadContext& ctx) {
    FieldCodec<glm::vec2>::Read(s, v.value, ctx);
    v.set = true;
  }
  static void Remap(PendingAnchoredPosition&, const CloneMap&) {}
};

class UIRect final : public Component {
 public:
  static void Reflect(TypeBuilder<UIRect>& t);

  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  glm::vec2 pivot() const { return pivot_; }
  void SetAnchorMin(glm::vec2 a) { anchorMin_ = a; }
  void SetAnchorMax(glm::vec2 a) { anchorMax_ = a; }
  void SetPivot(glm::vec2 p) { pivot_ = p; }

  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(glm::vec2 d) { sizeDelta_ = d; }
  // The element's size in canvas units.
  glm::vec2 size() const;
  void SetSize(glm::vec2 size);  // keeps the anchors, changes sizeDelta

  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  glm::vec3 localPosition() const;
  void SetLocalPosition(glm::vec3 p);

  // The rectangle in the element's own local coordinates (pivot at the origin).
  UIRectArea rect() const;
  // The nearest canvas at or above this element; null outside any canvas.
  Canvas* canvas() const;

  // Screen pixels to this element's local coordinates and back (through the canvas camera for
  // camera and world canvases). False when the point cannot be mapped (behind the camera).
  bool ScreenToLocal(glm::vec2 screen, glm::vec2& local) const;
  glm::vec2 LocalToScreen(glm::vec2 local) const;
  glm::vec2 ScreenCenter() const;  // the rectangle's centre on screen
  bool ContainsScreenPoint(glm::vec2 screen) const;

  // The parent's rectangle in the parent's local coordinates (zero at its origin when it has
  // none); a canvas object's rectangle is the canvas.
  UIRectArea parentRect() const;

 protected:
  void OnCreate() override;

 private:
  glm::vec2 AnchorReference() const;  // anchored position origin in the parent's coordinates

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 sizeDelta_{100.0f};
  PendingAnchoredPosition anchoredPosition_;
};

}  // namespace engine
