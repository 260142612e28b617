#pragma once
// Canvas: the root of a user interface. A screen-space canvas lays its tree out in pixels: its
// own object is placed at the screen centre and scaled so that `referenceResolution` fits the
// screen (matching width, height or a blend), so a child's world position is its screen pixel.
// Canvases draw in increasing `sortingOrder`, then in hierarchy order; UI draws over the 3D view.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine {

enum class CanvasRenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
 public:
  static void Reflect(TypeBuilder<Canvas>& t);

  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;  // written 0, 1 or 2
  Ref<Camera> worldCamera;  // field "camera": screen conversions for camera and world canvases
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas: use its own sortingOrder, else its parent's
  glm::vec2 referenceResolution{1080.0f, 1920.0f};  // [Units: px]
  float matchWidthOrHeight = 0.0f;  // [Limit: 0..1] 0 matches width, 1 height (log blend)

  // Canvas units to screen pixels.
  float scaleFactor() const;
  // Size of the canvas rectangle in canvas units (the screen size / scaleFactor for screen
  // canvases; its UIRect's size for world canvases).
  glm::vec2 size() const;
  bool isRootCanvas() const;
  Canvas& rootCanvas();
  int effectiveSortingOrder() const;
  // The camera that screen points are converted through; null for an overlay canvas.
  Camera* eventCamera() const;

  // Screen pixels to the canvas object's local coordinates and back (origin at its centre).
  bool ScreenToCanvasLocal(glm::vec2 screen, glm::vec2& local) const;
  glm::vec2 CanvasLocalToScreen(glm::vec2 local) const;

  // Places a root screen-space canvas for the current screen size (the UI subsystem calls it
  // every frame; creation calls it once).
  void UpdateLayout();

 protected:
  void OnCreate() override;
};

}  // namespace engine
