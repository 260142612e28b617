/*
 * Converts between world positions and screen pixels, and builds the matrices for drawing. The
 * conversions share one model: a pixel becomes -1..1 across the screen, is scaled by the tangent
 * of half the vertical field of view (and by the aspect for x), and is then turned by the object's
 * rotation. Object scale is left out throughout.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"

namespace engine {

namespace {
float TanHalfFov(float fovDegrees) {
  // At 180 degrees the tangent has no finite value, and at 0 WorldToScreenPoint would divide by
  // zero.
  float fov = std::clamp(fovDegrees, 1.0f, 179.0f);
  return std::tan(glm::radians(fov) * 0.5f);
}
}  // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("isMain", &Camera::isMain)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

Camera* Camera::Main(const Engine& engine) {
  for (Component* live : engine.LiveComponents<Camera>()) {
    auto* c = static_cast<Camera*>(live);
    if (c->isActiveAndEnabled() && (c->isMain || c->object().CompareTag("MainCamera"))) return c;
  }
  return nullptr;
}

float Camera::aspect() const {
  glm::vec2 size = engine().screenSize();
  // A screen without height counts as square, which avoids the division by zero.
  return size.y > 0.0f ? size.x / size.y : 1.0f;
}

Camera::Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
  glm::vec2 size = engine().screenSize();
  // Pixel 0 maps to -1 and the full width to 1: x = 480 of 1920 gives -0.5. An empty screen maps
  // to the centre.
  float nx = size.x > 0.0f ? 2.0f * screen.x / size.x - 1.0f : 0.0f;
  float ny = size.y > 0.0f ? 2.0f * screen.y / size.y - 1.0f : 0.0f;
  float t = TanHalfFov(fieldOfView);
  glm::vec3 local(nx * t * aspect(), ny * t, 1.0f);
  glm::quat rot = transform().rotation();
  Ray ray;
  ray.direction = glm::normalize(rot * local);
  // local has z = 1, so scaling it by nearClipPlane lands on the near plane; the normalized
  // direction would fall short of it away from the centre.
  ray.origin = transform().position() + rot * (local * nearClipPlane);
  return ray;
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  glm::vec2 size = engine().screenSize();
  glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
  float t = TanHalfFov(fieldOfView);
  float z = local.z;
  // A point in the camera's plane has no projection; keep it finite.
  float depthForDivide = std::abs(z) < 1e-6f ? (z < 0.0f ? -1e-6f : 1e-6f) : z;
  float nx = local.x / (depthForDivide * t * aspect());
  float ny = local.y / (depthForDivide * t);
  // z keeps its sign, so a negative value tells callers the point is behind the camera, where x
  // and y come out mirrored.
  return {(nx + 1.0f) * 0.5f * size.x, (ny + 1.0f) * 0.5f * size.y, z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
  glm::vec2 size = engine().screenSize();
  float nx = size.x > 0.0f ? 2.0f * screen.x / size.x - 1.0f : 0.0f;
  float ny = size.y > 0.0f ? 2.0f * screen.y / size.y - 1.0f : 0.0f;
  float t = TanHalfFov(fieldOfView);
  // Scaling by screen.z makes it the depth along the forward axis, not the distance along the ray,
  // which matches the z from WorldToScreenPoint.
  glm::vec3 local(nx * t * aspect() * screen.z, ny * t * screen.z, screen.z);
  return transform().position() + transform().rotation() * local;
}

glm::mat4 Camera::viewMatrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), transform().position()) *
                    glm::mat4_cast(transform().rotation());
  return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix() const {
  float nearPlane = nearClipPlane > 0.0f ? nearClipPlane : 0.01f;
  // Unusable planes are replaced so that the far plane stays beyond the near one and the matrix
  // stays finite.
  float farPlane = farClipPlane > nearPlane ? farClipPlane : nearPlane + 1.0f;
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect(),
                               nearPlane, farPlane);
}

}  // namespace engine
