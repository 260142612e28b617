/*
 * Checks how the children of the loot list are turned into stealable items, how the arrow chooses
 * and points at the next one, how items are outlined one after another, and how a label turns to
 * the camera. The lists are built when a scene loads, so the setup tests only load and inspect.
 * The arrow tests then move the burglar, let him steal, and run frames, since the arrow takes its
 * new place during frames and not at the moment the target changes.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/lod_group.h"
#include "engine/render/outline.h"
#include "game/theft/target_object.h"
#include "tests/game/theft/theft_scene.h"

namespace {

using game::core::Global;
using test::Loot;
using test::TheftScene;

float Yaw(const engine::SceneObject& o) {
  return o.transform().eulerAngles().y;
}
// Measured from +z towards +x, in degrees, and wrapped into 0 to 360 to match eulerAngles. From
// the origin, a target at x 10 gives 90; one at x -10 gives -90, which becomes 270.
float YawToward(glm::vec3 from, glm::vec3 to) {
  float y = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
  return y < 0 ? y + 360.0f : y;
}

// One small and one large item go through the same checks, so size makes no difference to the
// setup. Both counters start at the number of children.
TEST(LootList, TurnsEveryChildIntoStealableLoot) {
  TheftScene s(1, {{"Cup", 0}, {"Vase", 10, true}});
  EXPECT_EQ(s.logic().HidenObject, 2);
  EXPECT_EQ(s.logic()._HidenObject, 2);
  EXPECT_EQ(s.logic().HidenObjectText->text, "2");
  ASSERT_EQ(s.list().HiddenObjects.size(), 2u);

  for (const char* name : {"Cup", "Vase"}) {
    SCOPED_TRACE(name);
    engine::SceneObject& c = s.item(name);
    auto meshes = c.GetComponents<engine::MeshCollider>();
    ASSERT_EQ(meshes.size(), 1u) << "the scene's own mesh collider is kept";
    EXPECT_TRUE(meshes[0]->convex);
    EXPECT_TRUE(meshes[0]->isTrigger);
    auto* body = c.GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    engine::Transform* light = c.transform().Find("Additive_light(Clone)");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->localPosition(), glm::vec3(0, 1, 0));
    auto* steal = c.GetComponent<game::theft::ObjectLogic>();
    ASSERT_NE(steal, nullptr);
    ASSERT_TRUE(steal->part);
    // The effect is a top-level object placed at the item's position, so it does not depend on the
    // item staying active.
    EXPECT_EQ(steal->part->transform().parent(), nullptr);
    EXPECT_EQ(steal->part->transform().position(), c.transform().position());
    ASSERT_TRUE(steal->bar);
    EXPECT_FALSE(steal->bar->activeSelf());
    EXPECT_EQ(steal->bar->transform().position(), c.transform().position());
    engine::Transform* block = c.transform().Find("Collider");
    ASSERT_NE(block, nullptr);
    // The item's mesh is a trigger and stops nobody; this separate box is the solid part. Its
    // world scale of 1 means that the item's own scale does not stretch it.
    EXPECT_FALSE(block->object().GetComponent<engine::BoxCollider>()->isTrigger);
    EXPECT_NEAR(block->lossyScale().x, 1.0f, 1e-5f);
  }
}

// The chest brings its own body, steal effect and detail levels, one of them on a child, but no
// mesh collider. What exists is reused, except that gravity is still turned off, and what is
// missing is added.
TEST(LootList, KeepsWhatTheSceneGaveAndRemovesDetailLevels) {
  test::HouseWorld w;
  w.Load(2, R"({"objects": [
    {"name": "GameLogic", "components": [{"type": "GameLogic", "Player": "Burglar",
      "LightObjects": "Light"}]},
    {"name": "Burglar", "children": [{"name": "Model"}]},
    {"name": "Light"}, {"name": "Burst", "components": [{"type": "ParticleEffect"}]},
    {"name": "HiddenObject", "components": [{"type": "HiddenObjectAdd", "part": "Burst"}],
     "children": [{"name": "Chest", "transform": {"position": [3, 0, 0]},
       "components": [{"type": "Rigidbody"}, {"type": "LodGroup"}],
       "children": [{"name": "StealPart", "components": [{"type": "ParticleEffect"}]},
                    {"name": "Low", "components": [{"type": "LodGroup"}]}]}]}]})");
  w.Frames(2);
  engine::SceneObject& chest = w.Find("HiddenObject/Chest");
  auto* body = chest.GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(body->isKinematic) << "an existing body keeps its setting";
  EXPECT_FALSE(body->useGravity);
  auto* mesh = chest.GetComponent<engine::MeshCollider>();
  ASSERT_NE(mesh, nullptr) << "added when missing";
  EXPECT_TRUE(mesh->convex && mesh->isTrigger);
  EXPECT_EQ(chest.GetComponent<engine::LodGroup>(), nullptr);
  EXPECT_EQ(w.Find("HiddenObject/Chest/Low").GetComponent<engine::LodGroup>(), nullptr);
  EXPECT_EQ(chest.GetComponent<game::theft::ObjectLogic>()->part.get(),
            &w.Find("HiddenObject/Chest/StealPart"));
  EXPECT_NE(w.world->FindObject("Burst(Clone)"), nullptr) << "the clone is placed anyway";
}

// With no children there is no next item, so the pointer must be empty and the counter still has
// to show "0" and not stay blank.
TEST(LootList, EmptyListCountsNothing) {
  TheftScene s(1, {});
  EXPECT_EQ(s.logic().HidenObject, 0);
  EXPECT_EQ(s.logic()._HidenObject, 0);
  EXPECT_EQ(s.logic().HidenObjectText->text, "0");
  EXPECT_FALSE(s.list().nextObject);
}

TEST(Arrow, FollowsTheBurglarAndPointsAtTheNextLootInListOrder) {
  // Listed far to near: the arrow takes list order, not distance.
  TheftScene s(1, {{"Cup", 0}, {"Vase", 10, true}, {"Pen", -10, false, 5}});
  engine::SceneObject& arrow = s.list().arrow.operator*();
  EXPECT_EQ(arrow.transform().parent(), nullptr) << "detached to the top level";
  EXPECT_TRUE(arrow.activeSelf());

  // The target is compared before any frame runs, since it must already be chosen. Two frames then
  // let the arrow catch up, and the expected angle is taken from where the arrow really is. Zero
  // pitch means that it stays level whatever the item's height.
  const auto expectPointsAt = [&](const char* name) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.list().nextObject.get(), &s.item(name));
    s.Frames(2);
    const glm::vec3 at = arrow.transform().position();
    EXPECT_NEAR(glm::distance(at, s.Model().transform().position()), 0.0f, 1e-4f);
    EXPECT_NEAR(Yaw(arrow), YawToward(at, s.item(name).transform().position()), 0.01f);
    EXPECT_NEAR(arrow.transform().eulerAngles().x, 0.0f, 1e-3f);
  };

  // With the arrow at (-3, -6) and the cup at the origin the yaw is atan2(3, 6), about 26.6
  // degrees, so an arrow left at its start angle is unlikely to pass.
  s.Put(-3, -6);
  expectPointsAt("Cup");
  s.Put(0);
  EXPECT_TRUE(s.RunUntil([&] { return !s.item("Cup").activeSelf(); }, 2.0));
  expectPointsAt("Vase");
  s.Put(10);
  // For a large item the carrying flag, not a vanished object, tells that the theft is complete.
  EXPECT_TRUE(s.RunUntil([] { return Global::gruz; }, 3.0));
  EXPECT_EQ(s.list().nextObject.get(), &s.item("Vase")) << "still the item on his back";
  s.Frames(2);
  EXPECT_NEAR(glm::distance(arrow.transform().position(), s.Model().transform().position()), 0.0f,
              1e-4f);

  // The car puts the item away and asks for the next one.
  s.item("Vase").SetActive(false);
  s.list().ShowNextObject();
  expectPointsAt("Pen");
}

// The theft is carried through to the end because picking up a large item is what brings up the
// prompt in scene 1; here neither it nor the arrow may appear.
TEST(Arrow, HiddenOutsideSceneOneAndNoPromptThere) {
  TheftScene s(2, {{"Vase", 0, true}});
  EXPECT_FALSE(s.list().arrow->activeSelf());
  s.Put(0);
  EXPECT_TRUE(s.RunUntil([] { return Global::gruz; }, 3.0));
  s.Frames(2);
  EXPECT_FALSE(s.list().arrow->activeSelf());
  EXPECT_EQ(s.world->FindObject("Canvas/GetItToTheCar"), nullptr) << "prompt only in scene 1";
}

TEST(LootList, OutlinesEachItemThreeTenthsOfASecondApart) {
  TheftScene s(1, {{"A", 0}, {"B", 10}, {"C", 20}, {"D", 30}});
  s.list().showOutLine();
  const double t0 = s.Now();
  int outlined = 0;
  std::vector<double> at;
  // A time is noted when the number of outlined items rises. Two items in the same frame would add
  // only one entry, so the size check below also proves that they came separately. The two-second
  // limit ends the loop if an outline never comes.
  while (outlined < 4 && s.Now() < t0 + 2.0) {
    s.Frames(1);
    int n = 0;
    for (auto& item : s.list().HiddenObjects) n += item->GetComponent<engine::Outline>() ? 1 : 0;
    if (n > outlined) at.push_back(s.Now() - t0);
    outlined = n;
  }
  ASSERT_EQ(at.size(), 4u);
  // The fourth is due at 4 x 0.3 = 1.2 s. The count is read once a frame, so each time may be off
  // by up to a frame.
  EXPECT_NEAR(at[0], 0.3, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(at[3], 1.2, 1.0 / 60 + 1e-6);
}

TEST(TargetObject, FacesTheMainCameraEachFrame) {
  test::HouseWorld w;
  w.Load(1, R"({"objects": [
    {"name": "Camera", "transform": {"position": [4, 6, -3]},
     "components": [{"type": "Camera", "isMain": true}]},
    {"name": "Label", "transform": {"position": [1, 1, 1]}, "components": [{"type": "TargetObject"}]}
  ]})");
  engine::SceneObject& label = w.Find("Label");
  engine::SceneObject& camera = w.Find("Camera");
  // The second position shows that the label keeps turning after the start. Both vectors have
  // length 1, so a dot product of 1 means the same direction.
  for (glm::vec3 p : {glm::vec3(4, 6, -3), glm::vec3(-5, 2, 8)}) {
    camera.transform().SetPosition(p);
    w.Frames(1);
    const glm::vec3 want = glm::normalize(p - label.transform().position());
    EXPECT_NEAR(glm::dot(label.transform().forward(), want), 1.0f, 1e-5f);
  }
}

}  // namespace
