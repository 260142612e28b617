#include "game/player/camera_fallow.h"

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/core/object_names.h"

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
  float currentHeight = self.position().y;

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
}

}  // namespace game::player
