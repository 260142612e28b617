#pragma once
// What every drawing pass of one frame shares: the camera, the target size and the lights.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace engine::gl {

struct PointLightInfo {
  glm::vec3 position{0.0f};
  glm::vec3 color{1.0f};  // colour times intensity
  float range = 10.0f;    // [Units: units]
};

struct FrameView {
  unsigned framebuffer = 0;                // the target
  int x = 0;                               // [Units: px] the picture's corner in the target
  int y = 0;                               // [Units: px]
  int width = 1;                           // [Units: px] of the picture (the screen's aspect)
  int height = 1;                          // [Units: px]
  glm::vec2 screenSize{1080.0f, 1920.0f};  // the engine's screen: UI and pointer coordinates
  bool hasCamera = false;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::mat4 viewProjection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
  float tanHalfFov = 0.577f;
  glm::vec3 toLight{0.3f, 0.8f, -0.5f};  // unit, toward the sun
  glm::vec3 lightColor{1.0f};
  glm::vec3 skyAmbient{0.55f};
  glm::vec3 groundAmbient{0.35f};
  std::vector<PointLightInfo> pointLights;  // at most kMaxPointLights
  float time = 0.0f;                        // [Units: s] game time
  float deltaTime = 0.0f;                   // [Units: s]
  int64_t frame = 0;                        // the engine's frame count
};

inline constexpr int kMaxPointLights = 8;

}  // namespace engine::gl
