// Several character moves in one frame, with no physics step between them: each move sees the
// world as it is at that moment, whatever moved it (another mover, code, a layer change).
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

struct Corridor {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  std::unique_ptr<Engine> engine;
  PhysicsWorld* physics = nullptr;
  SceneObject* wall = nullptr;

  Corridor() {
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    engine = std::make_unique<Engine>(std::move(config), types);
    physics = &AddPhysics(*engine);
    SceneObject& floor = engine->CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->size = {40, 1, 40};
    wall = &engine->CreateObject("Wall");
    wall->transform().SetPosition({0, 1, 30});  // far away at first
    wall->AddComponent<BoxCollider>()->size = {10, 2, 0.2f};
  }
  // `rigidbodyFirst`: the object holds a Rigidbody ahead of its mover.
  CharacterMover& Walker(const char* name, glm::vec3 at, bool rigidbodyFirst = false) {
    SceneObject& o = engine->CreateObject(name);
    o.transform().SetPosition(at);
    if (rigidbodyFirst) o.AddComponent<Rigidbody>();
    auto* mover = o.AddComponent<CharacterMover>();
    mover->radius = 0.4f;
    mover->height = 1.8f;
    mover->center = {0, 0.9f, 0};
    engine->Step(0.02f);  // everything in place; from here on only moves, no steps
    return *mover;
  }
};

TEST(CharacterMoveSync, AWallMovedByCodeBetweenTwoMovesBlocksTheSecond) {
  Corridor c;
  CharacterMover& first = c.Walker("First", {-2, 0.08f, 0});
  CharacterMover& second = c.Walker("Second", {2, 0.08f, 0});
  first.Move({0, 0, 0.1f});
  c.wall->transform().SetPosition({0, 1, 2});  // now across both paths
  second.Move({0, 0, 5.0f});
  EXPECT_LT(second.transform().position().z, 2.0f - 0.1f - 0.4f + 0.01f);
}

TEST(CharacterMoveSync, AMoverSeesAnotherWhereItJustMoved) {
  Corridor c;
  CharacterMover& ahead = c.Walker("Ahead", {0, 0.08f, 6});
  CharacterMover& behind = c.Walker("Behind", {0, 0.08f, 0});
  ahead.Move({0, 0, -4.0f});  // now at z = 2
  behind.Move({0, 0, 4.0f});
  EXPECT_NEAR(ahead.transform().position().z, 2.0f, 1e-3f);
  EXPECT_LT(behind.transform().position().z, 2.0f - 0.8f + 0.01f);
}

TEST(CharacterMoveSync, ALayerChangedBetweenTwoMovesIsHonoured) {
  Corridor c;
  CharacterMover& walker = c.Walker("Walker", {0, 0.08f, 0});
  c.wall->transform().SetPosition({0, 1, 2});
  walker.Move({0, 0, 0.1f});
  c.physics->IgnoreLayerCollision(3, 4);
  c.wall->SetLayer(3);
  walker.object().SetLayer(4);
  walker.Move({0, 0, 5.0f});
  EXPECT_GT(walker.transform().position().z, 4.0f);
}

// Colliders of the mover's own object, or of objects below it, never hold it up, while other
// movers still do.
TEST(CharacterMoveSync, OwnCollidersNeverBlockButOtherMoversDo) {
  enum class Extra { None, OnTheObject, OnTheObjectOfARigidbody, OnAChild };
  for (const Extra extra :
       {Extra::None, Extra::OnTheObject, Extra::OnTheObjectOfARigidbody, Extra::OnAChild}) {
    Corridor c;
    CharacterMover& walker =
        c.Walker("Walker", {0, 0.08f, 0}, extra == Extra::OnTheObjectOfARigidbody);
    if (extra != Extra::None) {
      SceneObject* holder = &walker.object();
      if (extra == Extra::OnAChild) {
        holder = &c.engine->CreateObject("Bag");
        holder->transform().SetParent(&walker.transform());
        holder->transform().SetLocalPosition({0, 0, 0});
      }
      auto* box = holder->AddComponent<BoxCollider>();
      box->size = {0.5f, 0.5f, 0.5f};
      box->center = {0, 1, 0.8f};  // just ahead of the capsule
    }
    CharacterMover& other = c.Walker("Other", {0, 0.08f, 4});
    walker.Move({0, 0, 2.0f});
    EXPECT_NEAR(walker.transform().position().z, 2.0f, 1e-3f) << static_cast<int>(extra);
    walker.Move({0, 0, 2.0f});
    EXPECT_LT(walker.transform().position().z, 4.0f - 0.8f + 0.01f) << static_cast<int>(extra);
    EXPECT_NEAR(other.transform().position().z, 4.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace engine
