#include <gtest/gtest.h>

#include <string>

#include "engine/anim/clip_animation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/props/door_logic.h"
#include "game/props/set_physics_layers_matrix.h"
#include "tests/support/level_world.h"

namespace {

using game::props::DoorLogic;

engine::AnimationClip Clip(const std::string& name) {
  engine::AnimationClip clip;
  clip.name = name;
  clip.length = 1.0f;
  return clip;
}

// A door frame with an opening clip "open", a door with a trigger volume, its own solid leaf
// collider and its own default clip "knock", and a solid sibling "Jamb".
struct DoorWorld : test::LevelWorld {
  engine::ClipAnimation* frameAnimation = nullptr;
  engine::ClipAnimation* doorAnimation = nullptr;
  engine::BoxCollider* doorSolid = nullptr;
  engine::BoxCollider* jamb = nullptr;

  DoorWorld() {
    Start();
    engine::AddPhysics(*world);
    engine::SceneObject& frame = Object("DoorFrame");
    frameAnimation = frame.AddComponent<engine::ClipAnimation>();
    frameAnimation->AddClip(Clip("open"));

    engine::SceneObject& door = Object("Door", &frame);
    doorAnimation = door.AddComponent<engine::ClipAnimation>();
    doorAnimation->AddClip(Clip("knock"));
    doorSolid = door.AddComponent<engine::BoxCollider>();
    doorSolid->size = {1.0f, 2.0f, 0.2f};
    auto* volume = door.AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    volume->size = {3.0f, 2.0f, 3.0f};
    door.AddComponent<DoorLogic>()->animName = "open";

    engine::SceneObject& jambObject = Object("Jamb", &frame);
    jambObject.transform().SetLocalPosition({5.0f, 0.0f, 0.0f});
    jamb = jambObject.AddComponent<engine::BoxCollider>();
  }

  // A moving body tagged `tag` that starts away from the door and steps to `position`.
  void Visit(const std::string& tag, glm::vec3 position) {
    engine::SceneObject& visitor = Object("Visitor");
    visitor.SetTag(tag);
    visitor.transform().SetPosition({0.0f, 0.0f, -20.0f});
    visitor.AddComponent<engine::Rigidbody>()->isKinematic = true;
    visitor.AddComponent<engine::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    Frames(2);
    visitor.transform().SetPosition(position);
    Frames(2);
  }
};

TEST(DoorLogic, BurglarInTheVolumeOpensTheDoorAndClearsTheWay) {
  DoorWorld w;
  w.Visit("Player", {0.0f, 0.0f, 1.0f});  // inside the volume, clear of the leaf
  EXPECT_EQ(w.frameAnimation->playingClip(), "open");
  EXPECT_TRUE(w.doorSolid->isEnabled());
  w.Run(0.15);
  EXPECT_FALSE(w.doorSolid->isEnabled());
  EXPECT_FALSE(w.jamb->isEnabled());
}

TEST(DoorLogic, OtherTagsOpenNothingButASolidHitStillPlaysTheDoorClip) {
  DoorWorld w;
  w.Visit("bot", {0.0f, 0.0f, 1.0f});  // volume only
  EXPECT_FALSE(w.frameAnimation->isPlaying());
  EXPECT_FALSE(w.doorAnimation->isPlaying());

  w.Visit("bot", {0.0f, 0.0f, 0.0f});  // into the leaf: a solid contact
  EXPECT_FALSE(w.frameAnimation->isPlaying());
  EXPECT_EQ(w.doorAnimation->playingClip(), "knock");
  w.Run(0.5);
  EXPECT_TRUE(w.doorSolid->isEnabled());
  EXPECT_TRUE(w.jamb->isEnabled());
}

TEST(SetPhysicsLayersMatrix, LayerTwoIgnoresOnlyItself) {
  test::LevelWorld w;
  w.Start();
  engine::PhysicsWorld& physics = engine::AddPhysics(*w.world);
  w.Object("Layers").AddComponent<game::props::SetPhysicsLayersMatrix>();
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(2, 2));
  for (int other : {0, 1, 3, 31}) EXPECT_FALSE(physics.GetIgnoreLayerCollision(2, other)) << other;

  // Two triggers on layer 2 pass through each other; one on layer 0 still meets layer 2.
  struct Counter : engine::Behaviour {
    int entries = 0;
    void OnTriggerEnter(engine::Collider&) override { ++entries; }
  };
  auto make = [&](const char* name, int layer) {
    engine::SceneObject& o = w.Object(name);
    o.SetLayer(layer);
    o.AddComponent<engine::Rigidbody>();
    o.AddComponent<engine::BoxCollider>()->isTrigger = true;
    return o.AddComponent<Counter>();
  };
  Counter* a = make("A", 2);
  Counter* b = make("B", 2);
  w.Frames(3);
  EXPECT_EQ(a->entries, 0);
  EXPECT_EQ(b->entries, 0);
  Counter* c = make("C", 0);
  w.Frames(3);
  EXPECT_EQ(c->entries, 2);
  EXPECT_EQ(a->entries, 1);
}

}  // namespace
