#pragma once
// The orbit camera: finger drags on its UI element become yaw and pitch, two fingers a zoom
// distance, and CameraSet (called once per frame by the player controller) smooths them and
// gives the main camera the matching rotation. It never moves the camera.
//
// Up to two fingers are tracked, each in a slot with a pointer image under it. With one finger
// down a drag orbits (0.3 degrees per pixel, pitch held within [yMinLimit, yMaxLimit]); with two
// down, drags only feed the zoom: a fixed step per event, closer when the fingers spread
// horizontally, farther when they close, within [minDistance, maxDistance].
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/render/texture.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class CharacterMover;
}  // namespace engine

namespace game::player {

class CameraController : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;  // the burglar
  engine::Texture pointerTex;               // picture shown under each tracked finger
  float piovtY = 0.0f;                      // [Units: units] orbit pivot above the burglar
  float distance = 5.0f;                    // [Units: units] current (smoothed) zoom distance
  float minDistance = 2.0f;                 // [Units: units]
  float maxDistance = 7.0f;                 // [Units: units]
  float zoomSpeed = 0.2f;                   // [Units: units] zoom step per two-finger drag event
  float xSpeed = 0.3f;                      // [Units: degrees/px] yaw per pixel of horizontal drag
  float ySpeed = 0.3f;                      // [Units: degrees/px] pitch per pixel of vertical drag
  float yMinLimit = -15.0f;                 // [Units: degrees] lowest pitch
  float yMaxLimit = 90.0f;                  // [Units: degrees] highest pitch
  glm::vec3 pivotOffset{0.0f};              // (0, piovtY, 0)
  float x = 0.0f;                           // [Units: degrees] current (smoothed) yaw
  float y = 0.0f;                           // [Units: degrees] current (smoothed) pitch
  float targetX = 0.0f;                     // [Units: degrees] yaw that x moves toward
  float targetY = 0.0f;                     // [Units: degrees] pitch that y moves toward
  float targetDistance = 0.0f;  // [Units: units] zoom distance that `distance` moves toward
  float xVelocity = 1.0f;       // smoothing state of the yaw
  float yVelocity = 1.0f;       // smoothing state of the pitch
  float zoomVelocity = 1.0f;    // smoothing state of the zoom distance
  engine::Ref<engine::CharacterMover> cameraCC;      // never assigned
  engine::Ref<engine::SceneObject> cameraTransform;  // the main camera's object
  int32_t firstPointerId = -1;                       // pointer tracked in slot one; -1 = free
  int32_t secondPointerId = -1;                      // pointer tracked in slot two; -1 = free
  glm::vec2 firstDragPos{0.0f};   // [Units: px] last drag position of slot one (two fingers)
  glm::vec2 secondDragPos{0.0f};  // [Units: px] last drag position of slot two (two fingers)
  bool isFirstZoom = true;        // no two-finger drag has happened yet
  float firstDragOffset = 0.0f;   // [Units: px] finger separation at the previous zoom change
  engine::Ref<engine::SceneObject> firstPointerObj;   // pointer image of slot one
  engine::Ref<engine::SceneObject> secondPointerObj;  // pointer image of slot two

  // Smooths the angles and the zoom distance over this frame and sets the camera's rotation.
  void CameraSet();
  // `angle` brought once toward -360..360, then clamped to [min, max].
  static float ClampAngle(float angle, float min, float max);

  unsigned pointerHooks() const override {
    return engine::kPointerDown | engine::kPointerUp | engine::kPointerDrag;
  }
  void OnPointerDown(const engine::PointerEvent& e) override;
  void OnPointerUp(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;

  static void Reflect(engine::TypeBuilder<CameraController>& t);

 protected:
  void OnStart() override;

 private:
  engine::Ref<engine::SceneObject> CreatePointerImage(const char* name,
                                                      engine::SceneObject* canvas);
  void Orbit(glm::vec2 delta);
  void ZoomStep();
};

}  // namespace game::player
