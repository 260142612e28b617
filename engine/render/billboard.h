#pragma once
// Billboard: the meshes of its object and its children are drawn turned about the object's
// vertical axis so that their front (-z, toward a camera behind them) faces the camera, however
// the camera has turned. Only the drawing turns: the transforms stay as the scene set them, so
// rules, physics and traces never see it. For bars and marks that must read from any side.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

class Billboard : public Component {
 public:
  static void Reflect(TypeBuilder<Billboard>& t) { (void)t; }
};

// The turn a Billboard adds in front of a world matrix: a rotation about the vertical through
// `pivot` taking the object's world yaw `objectYaw` [Units: degrees] to the camera's heading
// (its forward on the ground plane). Identity when the camera looks straight down.
glm::mat4 BillboardTurn(glm::vec3 pivot, float objectYaw, glm::vec3 cameraForward);

// A normal matrix that stays usable when the model matrix flattens an axis (a scale of 0): the
// cofactor matrix, signed so that normals keep pointing outward on mirrored objects.
glm::mat3 SafeNormalMatrix(const glm::mat4& model);

}  // namespace engine
