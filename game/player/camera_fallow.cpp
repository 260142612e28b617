#include "game/player/camera_fallow.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/core/object_names.h"
#include "game/player/camera_controller.h"

namespace game::player {

using engine::SceneObject;

void CameraFallow::Reflect(engine::TypeBuilder<CameraFallow>& t) {
  t.Field("target", &CameraFallow::target)
      .Field("distance", &CameraFallow::distance)
      .Field("height", &CameraFallow::height)
      .Field("heightDamping", &CameraFallow::heightDamping)
      .Field("rotationDamping", &CameraFallow::rotationDamping)
      .Field("lookAtTarget", &CameraFallow::lookAtTarget)
      .Field("y", &CameraFallow::y)
      .Field("CL", &CameraFallow::CL);
}

void CameraFallow::OnStart() {
  cam = engine::Camera::Main(engine());
  if (SceneObject* anchor = engine().FindObject(core::kCameraAnchorName)) CL = anchor;
  orbit_ = engine().FindFirst<CameraController>();
  StartSequence(CamCorrect());
}

engine::Sequence CameraFallow::CamCorrect() {
  co_await engine::Wait(2.0f);
  cameraCorrect = true;
}

void CameraFallow::OnAfterFrame() {
  SceneObject* followed = target.get();
  if (!followed) return;
  namespace mathf = engine::mathf;
  engine::Transform& self = transform();
  const engine::Transform& aim = followed->transform();
  const float dt = time().deltaTime;

  const float wantedYaw = aim.eulerAngles().y;
  const float wantedHeight = aim.position().y + height;
  float currentYaw = self.eulerAngles().y;
  // The height the follow left, not the zoomed one: zooming never feeds back into the follow.
  float currentHeight = placed_ ? followPlace_.y : self.position().y;

  currentYaw = mathf::LerpAngle(currentYaw, wantedYaw, rotationDamping * dt);
  currentHeight = mathf::Lerp(currentHeight, wantedHeight, heightDamping * dt);

  const glm::quat yawOnly = engine::EulerToQuat(glm::vec3(0.0f, currentYaw, 0.0f));
  glm::vec3 placed = aim.position() - yawOnly * glm::vec3(0.0f, 0.0f, 1.0f) * distance;
  placed = glm::vec3(placed.x + rotate * 0.5f, currentHeight, placed.z);
  self.SetPosition(placed);

  // Measured on the main camera, which this behaviour is expected to sit on.
  SceneObject* anchor = CL.get();
  engine::Camera* main = cam.get();
  if (anchor && main) rotate = anchor->transform().position().x - main->transform().position().x;

  if (lookAtTarget) {
    const glm::vec3 p = aim.position();
    self.LookAt(glm::vec3(p.x, p.y + y, p.z));
  }

  // Read back as the next frame would read it, so that frame starts exactly where it would have.
  followPlace_ = self.position();
  placed_ = true;
  if (const CameraController* orbit = orbit_.get()) {
    const glm::vec3 from = aim.position();
    // Along the ground, as the follow's own `distance` is measured: at the orbit camera's
    // farthest (7, the levels' follow distance) the view is the follow's own.
    const glm::vec3 away = followPlace_ - from;
    const float ground = glm::length(glm::vec2(away.x, away.z));
    // Held within the zoom's bounds: the smoothing starts with a little speed, which would
    // carry the distance just past them after a level starts.
    float zoom = orbit->distance;
    if (orbit->minDistance <= orbit->maxDistance)
      zoom = engine::mathf::Clamp(zoom, orbit->minDistance, orbit->maxDistance);
    if (ground > 1e-4f && std::isfinite(zoom) && zoom > 0.0f)
      self.SetPosition(from + away * (zoom / ground));
  }
}

}  // namespace game::player
