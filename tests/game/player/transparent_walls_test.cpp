/*
 * Drives TransparentWalls on the main camera against a small physics scene and checks how a wall
 * looked at turns see-through and back. WallScene builds the camera and two tagged walls; a test
 * turns the camera with Look, runs frames, and then reads the outcome from the wall's material,
 * from the number of AddTransparent components on it and from NewObject and OldObject. Nothing
 * changes until frames run, so each check belongs to the frames stepped just before it.
 */
#include "game/player/transparent_walls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/player/add_transparent.h"
#include "tests/support/level_world.h"

namespace {

using game::player::AddTransparent;
using game::player::TransparentWalls;

// The main camera at the origin, wall A straight ahead (yaw 0), wall B to the right (yaw 45).
struct WallScene {
  test::LevelWorld w;
  engine::Camera* camera = nullptr;
  engine::SceneObject* a = nullptr;
  engine::SceneObject* b = nullptr;
  TransparentWalls* walls = nullptr;

  // The walls stand at the camera's height of 1, so a level view meets them; wall B at (5, 5) lies
  // at exactly 45 degrees. The optional parts of wall A get a renderer but no collider.
  explicit WallScene(int childrenOfA = 0) {
    w.Start();
    engine::AddPhysics(*w.world);
    w.EnterScene(1);
    engine::SceneObject& camObject = w.Object("Main Camera");
    camera = camObject.AddComponent<engine::Camera>();
    camera->isMain = true;
    camObject.transform().SetPosition({0.0f, 1.0f, 0.0f});
    walls = camObject.AddComponent<TransparentWalls>();
    a = &Box("WallA", {0.0f, 1.0f, 5.0f}, "wall");
    b = &Box("WallB", {5.0f, 1.0f, 5.0f}, "wall");
    for (int i = 0; i < childrenOfA; ++i) {
      engine::SceneObject& part = w.Object("Part" + std::to_string(i), a);
      part.AddComponent<engine::MeshRenderer>();
    }
  }

  engine::SceneObject& Box(const std::string& name, glm::vec3 at, const std::string& tag) {
    engine::SceneObject& box = w.Object(name);
    box.SetTag(tag);
    box.transform().SetPosition(at);
    box.AddComponent<engine::MeshRenderer>();
    box.AddComponent<engine::BoxCollider>()->size = {2.0f, 2.0f, 1.0f};
    return box;
  }
  void Look(float yaw) { camera->transform().SetEulerAngles({0.0f, yaw, 0.0f}); }

  static engine::Material& MaterialOf(engine::SceneObject& o) {
    return o.GetComponent<engine::Renderer>()->material();
  }
  // All four settings must agree, so a half-switched material counts as neither Faded nor Opaque.
  // Alpha is left out because it changes during the fade.
  static bool Faded(engine::SceneObject& o) {
    const engine::Material& m = MaterialOf(o);
    return m.renderQueue() == 3000 && m.GetInt("_ZWrite") == 0 &&
           m.IsKeywordEnabled("_ALPHABLEND_ON") && m.GetTag("RenderType") == "Transparent";
  }
  static bool Opaque(engine::SceneObject& o) {
    const engine::Material& m = MaterialOf(o);
    return m.renderQueue() == -1 && m.GetInt("_ZWrite") == 1 &&
           !m.IsKeywordEnabled("_ALPHABLEND_ON") && m.GetTag("RenderType", "?").empty();
  }
  // Counts the components instead of looking for one, so that duplicates show up.
  static std::size_t Faders(engine::SceneObject& o) {
    return o.GetComponents<AddTransparent>().size();
  }
};

TEST(SeeThroughWalls, TheWallAtTheScreenCentreFadesFromPointNineToPointFourInFiftiethSteps) {
  WallScene s;
  std::vector<float> alphas;
  std::vector<double> changedAt;
  for (int frame = 0; frame < 60; ++frame) {
    s.w.Frames(1);
    const float alpha = WallScene::MaterialOf(*s.a).color.a;
    // A value is noted only when it differs from the last one, which leaves one entry per fade
    // step however many frames the step lasts.
    if (WallScene::Faded(*s.a) && (alphas.empty() || alphas.back() != alpha)) {
      alphas.push_back(alpha);
      changedAt.push_back(s.w.world->time().timeExact);
    }
  }
  ASSERT_EQ(alphas.size(), 6u);
  const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-6f) << i;
  EXPECT_LT(alphas.back(), 0.4f);  // in 32-bit float the last step lands just below 0.4
  // Six values have five gaps of 0.05 s between them, 0.25 s in all; the tolerance of one and a
  // half frames covers steps that land on frame boundaries.
  EXPECT_NEAR(changedAt.back() - changedAt.front(), 0.25, 1.5 / 60.0);
  EXPECT_EQ(WallScene::MaterialOf(*s.a).color, glm::vec4(1.0f, 1.0f, 1.0f, alphas.back()));
  EXPECT_EQ(WallScene::Faders(*s.a), 1u);  // stays, holding the wall faded
  EXPECT_EQ(s.walls->NewObject.get(), s.a);
  EXPECT_EQ(WallScene::Faders(*s.b), 0u);  // out of sight, untouched
  EXPECT_EQ(WallScene::MaterialOf(*s.b).renderQueue(), -1);
}

TEST(SeeThroughWalls, SwitchingWallsRestoresTheOldOneInTheFrameTheNewOneFades) {
  WallScene s;
  s.w.Run(1.0);
  ASSERT_TRUE(WallScene::Faded(*s.a));
  for (float yaw : {45.0f, 0.0f}) {
    engine::SceneObject& next = yaw == 0.0f ? *s.a : *s.b;
    engine::SceneObject& previous = yaw == 0.0f ? *s.b : *s.a;
    s.Look(yaw);
    // Guards the check inside the loop, which would also hold if neither wall ever faded.
    bool switched = false;
    for (int frame = 0; frame < 10; ++frame) {
      s.w.Frames(1);
      // Never a frame with both faded: the old wall is opaque by the end of the frame in which
      // the new one starts fading.
      EXPECT_FALSE(WallScene::Faded(next) && WallScene::Faded(previous)) << "yaw " << yaw;
      switched = switched || WallScene::Faded(next);
    }
    EXPECT_TRUE(switched) << "yaw " << yaw;
    EXPECT_TRUE(WallScene::Opaque(previous)) << "yaw " << yaw;
    EXPECT_EQ(WallScene::Faders(previous), 0u) << "yaw " << yaw;
    EXPECT_EQ(s.walls->NewObject.get(), &next);
    EXPECT_EQ(s.walls->OldObject.get(), &previous);
  }
}

TEST(SeeThroughWalls, ChildrenOfARestoredWallKeepOneFaderEachHoweverLongItIsRestored) {
  WallScene s(3);
  s.w.Run(1.0);
  s.Look(45.0f);
  // 1000 steps of 0.02 s make 20 simulated seconds, so a fader added again on each step would push
  // the count well above one.
  for (int step = 0; step < 1000; ++step) s.w.world->Step(0.02f);
  EXPECT_TRUE(WallScene::Opaque(*s.a));
  EXPECT_EQ(WallScene::Faders(*s.a), 0u);
  for (engine::Transform* part : s.a->transform().children()) {
    EXPECT_EQ(WallScene::Faders(part->object()), 1u) << part->object().name();
    EXPECT_TRUE(WallScene::Faded(part->object())) << part->object().name();  // stays faded
  }
}

TEST(SeeThroughWalls, OnlyTheFirstThingHitCountsAndAPlacedRestoringFaderRestoresAtOnce) {
  WallScene s;
  // The sofa's near face is at z = 2.5 and the wall's at 4.5. Its tag is not "wall", so the view
  // stops there and wall A must stay untouched.
  s.Box("Sofa", {0.0f, 1.0f, 3.0f}, "Untagged");  // in front of wall A
  auto* placed = s.b->AddComponent<AddTransparent>();
  placed->Transparent = false;
  // Wall B is put in the transparent queue by hand; otherwise it would be opaque already and the
  // check after one frame would prove nothing.
  WallScene::MaterialOf(*s.b).SetRenderQueue(3000);
  s.w.Frames(1);
  EXPECT_TRUE(WallScene::Opaque(*s.b));
  s.w.Run(1.0);
  EXPECT_EQ(WallScene::Faders(*s.b), 0u);
  EXPECT_EQ(WallScene::Faders(*s.a), 0u);
  EXPECT_EQ(WallScene::MaterialOf(*s.a).renderQueue(), -1);
  EXPECT_EQ(s.walls->NewObject.get(), nullptr);
}

}  // namespace
