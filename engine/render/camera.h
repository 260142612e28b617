#pragma once
// Camera: a perspective view looking along its object's +Z. Screen positions are pixels of the
// engine's screen (Engine::screenSize()), origin bottom-left, y up.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class Engine;

class Camera final : public Component {
 public:
  static void Reflect(TypeBuilder<Camera>& t);

  struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
  };

  float fieldOfView = 60.0f;     // [Units: degrees] vertical
  float nearClipPlane = 0.3f;    // [Units: units] [Limit: > 0]
  float farClipPlane = 1000.0f;  // [Units: units] [Limit: > near]
  bool isMain = false;           // the main camera (so is one tagged "MainCamera")
  glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  int depth = 0;  // cameras draw in increasing depth

  // The first active, enabled camera marked main (isMain or tag "MainCamera"); null for none.
  static Camera* Main(const Engine& engine);

  // The ray from the near plane through screen point (x, y) (z is ignored).
  Ray ScreenPointToRay(glm::vec3 screen) const;
  // x, y: screen pixels; z: distance in front of the camera along its forward axis.
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // The world point at screen (x, y) and `screen.z` units in front of the camera.
  glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

  float aspect() const;                // screen width / height
  glm::mat4 viewMatrix() const;        // world to camera (left-handed, +Z forward)
  glm::mat4 projectionMatrix() const;  // camera to clip space, depth -1..1
};

}  // namespace engine
