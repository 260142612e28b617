#include "engine/render/billboard.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/mathf.h"

namespace engine {

glm::mat4 BillboardTurn(glm::vec3 pivot, float objectYaw, glm::vec3 cameraForward) {
  if (std::abs(cameraForward.x) < 1e-6f && std::abs(cameraForward.z) < 1e-6f)
    return glm::mat4(1.0f);
  const float heading = std::atan2(cameraForward.x, cameraForward.z) * mathf::kRad2Deg;
  // Positive yaw turns +z toward +x: about +y by the angle, in this left-handed frame the same
  // matrix as glm's rotation about +y.
  const float turn = glm::radians(heading - objectYaw);
  glm::mat4 m = glm::translate(glm::mat4(1.0f), pivot);
  m = glm::rotate(m, turn, glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::translate(m, -pivot);
}

glm::mat3 SafeNormalMatrix(const glm::mat4& model) {
  const glm::mat3 m(model);
  glm::mat3 cofactor(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  return glm::determinant(m) < 0.0f ? -cofactor : cofactor;
}

}  // namespace engine
