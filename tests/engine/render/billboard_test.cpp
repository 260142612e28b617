#include "engine/render/billboard.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace {

glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) {
  return glm::vec3(m * glm::vec4(p, 1.0f));
}

void ExpectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A point one unit in front (-z, toward a camera behind the object) of the pivot must end up
// between the pivot and the camera, whatever way the camera looks along the ground.
TEST(Billboard, TurnsTheFrontTowardTheCamera) {
  const glm::vec3 pivot(3.0f, 2.0f, -1.0f);
  struct Case {
    glm::vec3 cameraForward;
    float objectYaw;
  };
  const Case cases[] = {{{0, -0.7f, 0.7f}, 0.0f},
                        {{1, -1, 0}, 0.0f},
                        {{-0.5f, -0.5f, -0.5f}, 0.0f},
                        {{0, -1, 1}, 90.0f}};
  for (const Case& c : cases) {
    // The object's own front, already turned by its yaw.
    const glm::mat4 own = glm::rotate(glm::mat4(1.0f), glm::radians(c.objectYaw), {0, 1, 0});
    const glm::vec3 front = pivot + glm::vec3(own * glm::vec4(0, 0, -1, 0));
    glm::vec3 towardCamera = -c.cameraForward;
    towardCamera.y = 0.0f;
    towardCamera = glm::normalize(towardCamera);
    ExpectNear(Apply(engine::BillboardTurn(pivot, c.objectYaw, c.cameraForward), front),
               pivot + towardCamera);
  }
}

TEST(Billboard, LeavesTheObjectAloneUnderACameraLookingStraightDown) {
  const glm::mat4 turn = engine::BillboardTurn({1, 2, 3}, 30.0f, {0, -1, 0});
  ExpectNear(Apply(turn, {4, 5, 6}), {4, 5, 6});
}

// The normal matrix of a box flattened to nothing in depth still gives its front a normal, and
// a mirrored box keeps its normals pointing out.
TEST(SafeNormalMatrix, FlattenedAndMirroredModels) {
  const glm::mat4 flat = glm::scale(glm::mat4(1.0f), {2.0f, 1.0f, 0.0f});
  const glm::vec3 front = glm::normalize(engine::SafeNormalMatrix(flat) * glm::vec3(0, 0, -1));
  ExpectNear(front, {0, 0, -1});

  const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), {-1.0f, 2.0f, 1.0f});
  const glm::vec3 side = glm::normalize(engine::SafeNormalMatrix(mirrored) * glm::vec3(1, 0, 0));
  ExpectNear(side, {-1, 0, 0});  // the +x face of the model now faces -x in the world
  const glm::vec3 top = glm::normalize(engine::SafeNormalMatrix(mirrored) * glm::vec3(0, 1, 0));
  ExpectNear(top, {0, 1, 0});
}

}  // namespace
