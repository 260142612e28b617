/*
 * Turns finger presses and drags into target yaw, pitch and zoom distance. A press claims one of
 * two slots and a release frees it; the slots in use decide whether a drag reaches Orbit or
 * ZoomStep. Those two change the targets and leave the current values to CameraSet, which has to
 * keep being called for the view to follow. OnStart must come first, since it seeds the targets
 * and creates the pointer images.
 */
#include "game/player/camera_controller.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/ui_rect.h"

namespace game::player {

using engine::PointerEvent;
using engine::Ref;
using engine::SceneObject;

namespace {

constexpr float kSmoothTime = 0.3f;  // [Units: s]

// A screen position as the log shows it: "(540.0, 300.0)".
std::string FormatPosition(glm::vec2 p) {
  // snprintf cuts text that would not fit and still ends it with a null, so huge coordinates
  // cannot overrun the buffer.
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(p.x),
                static_cast<double>(p.y));
  return text;
}

void PlaceAt(SceneObject* image, glm::vec2 screen) {
  if (!image) return;
  // Only x and y come from the pointer; the image keeps its own depth.
  glm::vec3 p = image->transform().position();
  image->transform().SetPosition(glm::vec3(screen, p.z));
}

void Show(SceneObject* image, glm::vec2 screen) {
  if (!image) return;
  image->SetActive(true);
  PlaceAt(image, screen);
}

void Hide(SceneObject* image) {
  if (image) image->SetActive(false);
}

}  // namespace

void CameraController::Reflect(engine::TypeBuilder<CameraController>& t) {
  t.Field("player", &CameraController::player)
      .Field("pointerTex", &CameraController::pointerTex)
      .Field("piovtY", &CameraController::piovtY)
      .Field("distance", &CameraController::distance)
      .Field("minDistance", &CameraController::minDistance)
      .Field("maxDistance", &CameraController::maxDistance)
      .Field("zoomSpeed", &CameraController::zoomSpeed)
      .Field("xSpeed", &CameraController::xSpeed)
      .Field("ySpeed", &CameraController::ySpeed)
      .Field("yMinLimit", &CameraController::yMinLimit)
      .Field("yMaxLimit", &CameraController::yMaxLimit)
      .Operation("CameraSet", &CameraController::CameraSet);
}

// At most one turn is added or removed: 370 becomes 10, but -725 becomes -365 and then stops at a
// min of -15.
float CameraController::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return engine::mathf::Clamp(angle, min, max);
}

void CameraController::OnStart() {
  if (engine::Camera* cam = engine::Camera::Main(engine())) cameraTransform = &cam->object();
  pivotOffset = glm::vec3(0.0f, piovtY, 0.0f);

  if (SceneObject* camObj = cameraTransform.get()) {
    glm::vec3 angles = camObj->transform().eulerAngles();
    // The axes cross over here: yaw, the turn about the vertical axis, is kept in x, and pitch in
    // y. CameraSet swaps them back.
    x = angles.y;
    y = ClampAngle(angles.x, yMinLimit, yMaxLimit);
  }
  // Targets start equal to the current values; left at zero, they would make the camera swing away
  // from its placed angles.
  targetX = x;
  targetY = y;
  targetDistance = distance;

  engine::Canvas* canvas = engine().FindFirst<engine::Canvas>();
  SceneObject* canvasObj = canvas ? &canvas->object() : nullptr;
  firstPointerObj = CreatePointerImage("FirstPointer", canvasObj);
  secondPointerObj = CreatePointerImage("SecondPointer", canvasObj);
}

Ref<SceneObject> CameraController::CreatePointerImage(const char* name, SceneObject* canvas) {
  SceneObject& image = engine().CreateObject(name, canvas);
  auto* rect = image.AddComponent<engine::UIRect>();
  auto* raw = image.AddComponent<engine::RawImage>();
  raw->texture = pointerTex;
  // A picture under the finger only: it must not catch the presses meant for the controls.
  raw->raycastTarget = false;
  image.SetActive(false);
  // A tenth of the screen height: 192 px on a screen 1920 px high.
  const float side = engine().screenSize().y * 0.25f * 0.4f;
  rect->SetPivot(glm::vec2(0.5f));
  rect->SetSize(glm::vec2(side, side));
  return &image;
}

void CameraController::OnPointerDown(const PointerEvent& e) {
  // The first free slot wins, so after finger one lifts while finger two stays down, the next
  // press takes slot one. A third finger is logged but not tracked.
  if (firstPointerId == -1) {
    firstPointerId = e.pointerId;
    Show(firstPointerObj.get(), e.position);
    engine().log().Write("bd=" + FormatPosition(e.position));
  } else if (secondPointerId == -1) {
    secondPointerId = e.pointerId;
    Show(secondPointerObj.get(), e.position);
  }
  engine().log().Write("pointerDrown=" + FormatPosition(e.position));
}

void CameraController::OnPointerUp(const PointerEvent& e) {
  if (e.pointerId == firstPointerId) {
    firstPointerId = -1;
    Hide(firstPointerObj.get());
  }
  if (e.pointerId == secondPointerId) {
    secondPointerId = -1;
    Hide(secondPointerObj.get());
  }
  engine().log().Write("pointerUp=" + FormatPosition(e.position));
}

void CameraController::OnDrag(const PointerEvent& e) {
  const bool first = firstPointerId != -1;
  const bool second = secondPointerId != -1;
  if (first && second) {
    if (e.pointerId == firstPointerId) {
      PlaceAt(firstPointerObj.get(), e.position);
      firstDragPos = e.position;
    } else if (e.pointerId == secondPointerId) {
      PlaceAt(secondPointerObj.get(), e.position);
      secondDragPos = e.position;
    }
    // Runs after the position is stored, because it measures the gap between both stored
    // positions.
    ZoomStep();
  } else if (first) {
    PlaceAt(firstPointerObj.get(), e.position);
    Orbit(e.delta);
  } else if (second) {
    PlaceAt(secondPointerObj.get(), e.position);
    Orbit(e.delta);
  }
}

// Yaw is unbounded, while pitch is clamped at once so that dragging past a limit builds up nothing
// to undo. A delta of (10, 20) at 0.3 adds 3 degrees of yaw and takes 6 from the pitch.
void CameraController::Orbit(glm::vec2 delta) {
  targetX += delta.x * xSpeed;
  targetY = ClampAngle(targetY - delta.y * ySpeed, yMinLimit, yMaxLimit);
}

void CameraController::ZoomStep() {
  const float separation = std::abs(firstDragPos.x - secondDragPos.x);
  float reference = firstDragOffset;
  if (isFirstZoom) {
    reference = separation;
    isFirstZoom = false;
  }
  if (separation == reference) return;
  // The step ignores how far the fingers moved: a gap growing from 200 to 220 px takes a target of
  // 5.0 to 4.8, as would growth to 300.
  targetDistance += separation > reference ? -zoomSpeed : zoomSpeed;
  firstDragOffset = separation;
  targetDistance = engine::mathf::Clamp(targetDistance, minDistance, maxDistance);
}

// The velocity members carry the smoothing from one call to the next, so a second call in the same
// frame would advance it twice. The values move on even when there is no camera to turn.
void CameraController::CameraSet() {
  const float dt = time().deltaTime;
  constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();
  x = engine::mathf::SmoothDampAngle(x, targetX, xVelocity, kSmoothTime, kNoSpeedLimit, dt);
  y = engine::mathf::SmoothDampAngle(y, targetY, yVelocity, kSmoothTime, kNoSpeedLimit, dt);
  distance = engine::mathf::SmoothDamp(distance, targetDistance, zoomVelocity, kSmoothTime,
                                       kNoSpeedLimit, dt);
  // Pitch about the camera's own horizontal axis first, then yaw about the world's vertical.
  if (SceneObject* camObj = cameraTransform.get())
    camObj->transform().SetRotation(engine::EulerToQuat(glm::vec3(y, x, 0.0f)));
}

}  // namespace game::player
