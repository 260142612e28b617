#pragma once
// The follow camera, on the main camera's object. After every frame's updates it places the
// camera `distance` behind its target along a yaw that swings after the target's yaw, at a height
// that follows the target's height (both damped), and turns it to look at a point `y` above the
// target. Only yaw and height lag; the ground position is recomputed each frame, so the camera
// never trails behind along the ground. An optional scene object "CL" pulls it sideways: half of
// the previous frame's gap between the camera's x and CL's x is added to its x.
//
// Zoom: with an orbit camera (CameraController) in the scene, the camera is then moved along the
// line from the target through that place, keeping its rotation, until it stands the orbit
// camera's smoothed `distance` (2 to 7) from the target along the ground, as `distance` here is
// measured. The burglar stays where he is on screen and the view direction is the one the
// follow camera chose; only the distance changes. The place before that move is what
// the damping goes on from, so the follow itself (and so the camera's rotation, which steers the
// burglar) is the same with and without zoom.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Camera;
}  // namespace engine

namespace game::player {

class CameraController;

class CameraFallow : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;  // what the camera follows (the burglar)
  float distance = 10.0f;                   // [Units: units] horizontal distance behind the target
  float height = 5.0f;                      // [Units: units] height above the target's position
  float heightDamping = 2.0f;               // [Units: 1/s] rate of the height following
  float rotationDamping = 3.0f;             // [Units: 1/s] rate of the yaw following
  bool lookAtTarget = true;                 // turn to the target after placing the camera
  float y = 0.0f;       // [Units: units] look-at point above the target's position
  float rotate = 0.0f;  // [Units: units] sideways pull toward "CL", used a frame later
  engine::Ref<engine::SceneObject> CL;  // the optional sideways anchor
  engine::Ref<engine::Camera> cam;      // the main camera
  bool cameraCorrect = false;           // true 2 s after the start

  // Waits 2 s, then sets cameraCorrect.
  engine::Sequence CamCorrect();

  static void Reflect(engine::TypeBuilder<CameraFallow>& t);

 protected:
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  engine::Ref<CameraController> orbit_;  // gives the zoom distance; none: no zoom
  glm::vec3 followPlace_{0.0f};          // where the follow put the camera, before the zoom
  bool placed_ = false;                  // followPlace_ holds a place
};

}  // namespace game::player
