#pragma once
// Where a screen point lands on a flat UI element in the world: the camera ray through the
// point meets the plane through `plane`'s origin facing its +Z, and the hit is given in the
// element's own space. False when the ray runs along the plane or the plane is behind the camera.
#include <cmath>

#include <glm/glm.hpp>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"

namespace engine {

inline bool ScreenToPlaneLocal(const Camera& camera, const Transform& plane, glm::vec2 screen,
                               glm::vec2& local) {
  const Camera::Ray ray = camera.ScreenPointToRay(glm::vec3(screen, 0.0f));
  const glm::vec3 normal = plane.forward();
  const float denom = glm::dot(normal, ray.direction);
  if (std::abs(denom) < 1e-6f) return false;
  const float t = glm::dot(plane.position() - ray.origin, normal) / denom;
  if (t < 0.0f) return false;
  local = glm::vec2(plane.InverseTransformPoint(ray.GetPoint(t)));
  return true;
}

}  // namespace engine
