#include "game/player/camera_fallow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "tests/support/level_world.h"

namespace {

using game::player::CameraFallow;

// Runs a callback from its frame step, like any other behaviour's frame update.
class OnFrameProbe : public engine::Behaviour {
 public:
  std::function<void()> onFrame;

 protected:
  void OnFrame() override {
    if (onFrame) onFrame();
  }
};

struct FollowScene {
  test::LevelWorld w;
  engine::SceneObject* target = nullptr;
  engine::Camera* camera = nullptr;
  CameraFallow* follow = nullptr;

  // The camera starts at `cameraAt` looking along +X, the target's own heading.
  FollowScene(std::optional<float> anchorX, glm::vec3 cameraAt = glm::vec3(0.0f)) {
    w.Start();
    w.EnterScene(2);
    target = &w.Object("Burglar");
    target->transform().SetPosition({3.0f, 0.0f, 4.0f});
    target->transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    if (anchorX) w.Object("CL").transform().SetPosition({*anchorX, 0.0f, 0.0f});
    engine::SceneObject& camObject = w.Object("Main Camera");
    camera = camObject.AddComponent<engine::Camera>();
    camera->isMain = true;
    camObject.transform().SetPosition(cameraAt);
    camObject.transform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    follow = camObject.AddComponent<CameraFallow>();
    follow->target = target;
    follow->y = 1.5f;
  }
  glm::vec3 CameraAt() const { return camera->transform().position(); }
};

float Horizontal(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST(CameraFallow, SettlesBehindTheTargetAndAThirdOfTheWayTowardCL) {
  struct Case {
    std::optional<float> anchorX;
    bool lookAtTarget;
    float cameraX;  // the follow x, -7, alone; a third of the way toward CL with it
  };
  // Without the look-at the camera keeps its own rotation (yaw 90, the target's heading), so the
  // pull along x does not feed back into the yaw.
  const Case cases[] = {{std::nullopt, true, -7.0f}, {5.0f, false, -3.0f}};
  for (const Case& c : cases) {
    FollowScene s(c.anchorX, {-7.0f, 0.0f, 4.0f});
    s.follow->lookAtTarget = c.lookAtTarget;
    s.w.Run(10.0);
    const glm::vec3 at = s.CameraAt();
    EXPECT_NEAR(at.x, c.cameraX, 1e-3f);
    EXPECT_NEAR(at.y, 5.0f, 1e-3f);
    EXPECT_NEAR(at.z, 4.0f, 1e-3f);
    const glm::vec3 toLook = glm::normalize(glm::vec3(3.0f, 1.5f, 4.0f) - at);
    const glm::vec3 expectedForward = c.lookAtTarget ? toLook : glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(glm::dot(s.camera->transform().forward(), expectedForward), 1.0f, 1e-5f);
    EXPECT_EQ(s.follow->CL.get() != nullptr, c.anchorX.has_value());
    EXPECT_TRUE(s.follow->cameraCorrect);
  }
}

TEST(CameraFallow, PlacesTheCameraAfterEveryFrameUpdateOfThatFrame) {
  // Another behaviour moves the target and turns the camera during the frame updates, as the
  // orbit camera does. The look-at replaces that rotation; without it the rotation stays.
  for (const bool lookAtTarget : {true, false}) {
    FollowScene s(std::nullopt);
    s.follow->lookAtTarget = lookAtTarget;
    s.w.Run(5.0);
    const glm::quat orbitRotation = engine::EulerToQuat({45.0f, 10.0f, 0.0f});
    auto* probe = s.w.Object("Mover").AddComponent<OnFrameProbe>();
    probe->onFrame = [&s, orbitRotation] {
      s.target->transform().SetPosition(s.target->transform().position() + glm::vec3(0, 0, 1));
      s.camera->transform().SetRotation(orbitRotation);
    };
    for (int frame = 0; frame < 10; ++frame) {
      s.w.Frames(1);
      const glm::vec3 t = s.target->transform().position();
      EXPECT_NEAR(Horizontal(s.CameraAt(), t), 10.0f, 1e-3f) << lookAtTarget;
      const glm::vec3 toLook = glm::normalize(t + glm::vec3(0, 1.5f, 0) - s.CameraAt());
      const glm::vec3 expected = lookAtTarget ? toLook : orbitRotation * glm::vec3(0, 0, 1);
      EXPECT_NEAR(glm::dot(s.camera->transform().forward(), expected), 1.0f, 1e-5f) << lookAtTarget;
    }
  }
}

TEST(CameraFallow, RisesAfterAStepByTwiceTheFrameTimeOfTheRemainingHeight) {
  FollowScene s(std::nullopt);
  s.w.Run(5.0);
  ASSERT_NEAR(s.CameraAt().y, 5.0f, 1e-3f);
  s.target->transform().SetPosition(s.target->transform().position() + glm::vec3(0, 1, 0));
  const float dt = test::LevelWorld::kFrame;
  float expected = s.CameraAt().y;
  for (int frame = 0; frame < 5; ++frame) {
    s.w.Frames(1);
    expected += (6.0f - expected) * 2.0f * dt;
    EXPECT_NEAR(s.CameraAt().y, expected, 1e-4f) << frame;
    EXPECT_NEAR(Horizontal(s.CameraAt(), s.target->transform().position()), 10.0f, 1e-3f);
  }
  s.w.Run(5.0);
  EXPECT_NEAR(s.CameraAt().y, 6.0f, 1e-3f);
}

TEST(CameraFallow, SwingsAroundAfterATurnWhileKeepingItsDistance) {
  FollowScene s(std::nullopt);
  s.w.Run(5.0);
  s.target->transform().SetEulerAngles({0.0f, 270.0f, 0.0f});
  const float dt = test::LevelWorld::kFrame;
  const float before = s.camera->transform().eulerAngles().y;
  s.w.Frames(1);
  // Each frame takes 3 x the frame time of the remaining angle: 180 x 0.05 = 9 degrees first.
  const float after = s.camera->transform().eulerAngles().y;
  const float swung = std::abs(engine::mathf::DeltaAngle(before, after));
  EXPECT_NEAR(swung, 180.0f * 3.0f * dt, 0.5f);
  for (int frame = 0; frame < 300; ++frame) {
    s.w.Frames(1);
    EXPECT_NEAR(Horizontal(s.CameraAt(), s.target->transform().position()), 10.0f, 1e-3f);
  }
  EXPECT_NEAR(s.CameraAt().x, 13.0f, 1e-2f);  // now behind him on the other side
}

}  // namespace
