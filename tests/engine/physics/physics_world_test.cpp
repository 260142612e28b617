/*
 * Drives an engine with physics added through small scenes and checks the trigger and contact
 * calls, query hits, warnings and allocation counts that come out. World builds the engine and
 * owns one log that its Recorder components append to; VolumeScene and MoverScene add ready-made
 * objects on top. A typical test places or moves objects, calls Step, which empties the log and
 * runs one frame, and compares the returned lines, order included. Ray casts, sphere overlaps and
 * character moves are also made with no step before them, so they must see the scene as it stands.
 * The allocation tests detach the log and step physics directly, since writing lines would itself
 * allocate.
 */
#include "engine/physics/physics_world.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/allocation_count.h"

namespace engine {
namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

using Log = std::vector<std::string>;

// Writes "object:enter Other" / "object:exit Other" / "object:contact Other".
class Recorder : public Behaviour {
 public:
  // Null means the calls still arrive but leave no line. A Recorder created from scene text starts
  // this way until a test hooks it up.
  Log* log = nullptr;
  // Optional reaction to an enter, used to deactivate or destroy objects in the middle of event
  // delivery.
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    // The line is written before the handler runs, so an enter whose handler destroys or
    // deactivates the other side is still on record.
    Write("enter", other);
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider& other) override { Write("exit", other); }
  // Solid contacts are logged only when they begin. A contact that ends leaves no line, so the
  // expected logs say nothing about bodies parting.
  void OnCollisionEnter(const Collision& c) override { Write("contact", *c.collider); }

 private:
  void Write(const char* what, Collider& other) {
    if (log) log->push_back(object().name() + ":" + what + " " + other.object().name());
  }
};

// The engine is declared after the registry and the diagnostics it is given, so it is destroyed
// before them.
struct World {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  std::unique_ptr<Engine> engine;
  PhysicsWorld* physics = nullptr;
  // Recorders keep the address of this vector, so a World must stay where it is once Record has
  // been called.
  Log log;

  // Types are registered before the engine is built from the registry. Recorder gets a name there
  // because one test creates it from scene text by that name.
  World() {
    RegisterPhysicsTypes(types);
    types.Add<Recorder>("Recorder");
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    engine = std::make_unique<Engine>(std::move(config), types);
    physics = &AddPhysics(*engine);
  }
  // The position is set after parenting and is a world position: a child made at {4, 0, 0} under a
  // body at {4, 0, 0} sits on the body, not at 8.
  SceneObject& Object(const std::string& name, glm::vec3 at, SceneObject* parent = nullptr) {
    SceneObject& o = engine->CreateObject(name, parent);
    o.transform().SetPosition(at);
    return o;
  }
  Recorder& Record(SceneObject& o) {
    auto* r = o.AddComponent<Recorder>();
    r->log = &log;
    return *r;
  }
  // A trigger box `size` big, recorded.
  SceneObject& Volume(const std::string& name, glm::vec3 at, glm::vec3 size) {
    SceneObject& o = Object(name, at);
    auto* box = o.AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    Record(o);
    return o;
  }
  // A person-sized character mover standing at `at`.
  CharacterMover& Walker(const std::string& name, glm::vec3 at, SceneObject* parent = nullptr) {
    auto* mover = Object(name, at, parent).AddComponent<CharacterMover>();
    mover->radius = 0.4f;
    mover->height = 1.8f;
    // Half the height, which puts the capsule's bottom at the object's own position, so `at` is
    // where the feet are.
    mover->center = {0, 0.9f, 0};
    return *mover;
  }
  // Returns a copy holding only this step's lines. Whatever was logged before the call is dropped,
  // so a test that follows a longer run must collect the results itself.
  Log Step() {
    log.clear();
    engine->Step(kStep);
    return log;
  }
};

// A trigger volume at the origin with a recorder, and a small kinematic body that each case
// moves about, also recorded.
struct VolumeScene : World {
  SceneObject* volume;
  SceneObject* mover;
  SphereCollider* moverCollider;
  VolumeScene() {
    volume = &Object("Volume", {0, 0, 0});
    auto* box = volume->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // Reaches from -1 to 1 on each axis, the range the mover's positions below are chosen against.
    box->size = {2, 2, 2};
    Record(*volume);
    mover = &Object("Mover", {5, 0, 0});
    moverCollider = mover->AddComponent<SphereCollider>();
    moverCollider->radius = 0.25f;
    // Kinematic, so gravity and collisions leave the mover where a case puts it and its position
    // changes only through the transform.
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    Record(*mover);
  }
};

// Logs are compared as ordered lists, so the volume has to be told before the mover, both on the
// way in and on the way out.
const Log kEnter = {"Volume:enter Mover", "Mover:enter Volume"};
const Log kExit = {"Volume:exit Mover", "Mover:exit Volume"};
const Log kNone = {};

// One row of the table: each step pairs an action with the exact lines the single physics step
// after it must give. An empty list demands silence.
struct TriggerCase {
  const char* name;
  std::vector<std::pair<std::function<void(VolumeScene&)>, Log>> steps;
};

// At 0.5 the sphere of radius 0.25 lies wholly inside the volume, which ends at 1; at 5 it is well
// clear.
void MoveIn(VolumeScene& s) {
  s.mover->transform().SetPosition({0.5f, 0, 0});
}
void MoveOut(VolumeScene& s) {
  s.mover->transform().SetPosition({5, 0, 0});
}
// Changes nothing, so that a step follows in which an enter repeated for a lasting overlap, or a
// late call, would show.
void Stay(VolumeScene&) {}

class SceneTriggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(SceneTriggers, ReachBothObjects) {
  VolumeScene s;
  // Files both objects while they are apart. The events that follow then come from the actions and
  // not from the scene's first step.
  EXPECT_EQ(s.Step(), kNone);
  int i = 0;
  for (const auto& [action, expected] : GetParam().steps) {
    action(s);
    EXPECT_EQ(s.Step(), expected) << "after action " << i;
    ++i;
  }
}

// Switching off or destroying an object or collider inside a volume sends no exit, and the overlap
// is forgotten: switched on again while still inside, it enters anew; switched on after being
// moved out, it gives nothing. Each case gets a fresh scene, so ignored layers and changed fields
// do not carry over.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneTriggers,
    ::testing::Values(
        TriggerCase{"MoveInStayMoveOut", {{MoveIn, kEnter}, {Stay, kNone}, {MoveOut, kExit}}},
        TriggerCase{"DeactivatedInsideGetsNoExitThenOrLater",
                    {{MoveIn, kEnter},
                     {[](VolumeScene& s) { s.mover->SetActive(false); }, kNone},
                     {MoveOut, kNone},
                     {[](VolumeScene& s) { s.mover->SetActive(true); }, kNone}}},
        TriggerCase{"ReactivatedInsideEntersOnTheNextStep",
                    {{MoveIn, kEnter},
                     {[](VolumeScene& s) { s.mover->SetActive(false); }, kNone},
                     {[](VolumeScene& s) { s.mover->SetActive(true); }, kEnter},
                     {MoveOut, kExit}}},
        TriggerCase{"ColliderDisabledInsideThenEnabled",
                    {{MoveIn, kEnter},
                     {[](VolumeScene& s) { s.moverCollider->SetEnabled(false); }, kNone},
                     {[](VolumeScene& s) { s.moverCollider->SetEnabled(true); }, kEnter}}},
        TriggerCase{"DestroyedInsideSendsNothingMore",
                    {{MoveIn, kEnter},
                     {[](VolumeScene& s) { s.engine->Destroy(*s.mover); }, kNone},
                     {Stay, kNone}}},
        TriggerCase{"IgnoredLayerPairNeverMeets",
                    {{[](VolumeScene& s) {
                        // The volume stays on layer 0, so ignoring the pair 2 and 0 is enough to
                        // keep the two apart.
                        s.mover->SetLayer(2);
                        s.physics->IgnoreLayerCollision(2, 0);
                      },
                      kNone},
                     {MoveIn, kNone},
                     {MoveOut, kNone}}},
        TriggerCase{"TriggerMadeAfterwardsFromCode",
                    {{[](VolumeScene& s) {
                        // Both sides are triggers from here on, and an enter is still expected for
                        // each of them. The flag is a plain field, so the collider has to be told
                        // that it changed.
                        s.moverCollider->isTrigger = true;
                        s.moverCollider->FieldsChanged();
                      },
                      kNone},
                     {MoveIn, kEnter}}},
        TriggerCase{"ChildOfAMovedParentFollowsIt",
                    {{[](VolumeScene& s) {
                        // The holder is made at the origin, so taking the mover in leaves it at 5.
                        // Moving the holder to -4.5 then carries it to 0.5, inside the volume,
                        // without its own transform being touched.
                        SceneObject& holder = s.engine->CreateObject("Holder");
                        s.mover->transform().SetParent(&holder.transform());
                      },
                      kNone},
                     {[](VolumeScene& s) {
                        s.mover->transform().parent()->SetPosition({-4.5f, 0, 0});
                      },
                      kEnter}}},
        // Fields changed from code are read once the collider says so, or at a full sync.
        TriggerCase{"GrownFromCodeOnceTold",
                    {{[](VolumeScene& s) { s.moverCollider->radius = 4.5f; }, kNone},
                     {[](VolumeScene& s) { s.moverCollider->FieldsChanged(); }, kEnter},
                     {[](VolumeScene& s) { s.moverCollider->radius = 0.25f; }, kNone},
                     {[](VolumeScene& s) { s.physics->SyncTransforms(); }, kExit}}},
        TriggerCase{"ScaledVolumeReachesFurther",
                    {{[](VolumeScene& s) {
                        // The box of size 2 now spans -4 to 4 along x, so a mover at 3.5 is
                        // inside. Unscaled, the volume would end at 1 and miss it.
                        s.volume->transform().SetLocalScale({4, 1, 1});
                        s.mover->transform().SetPosition({3.5f, 0, 0});
                      },
                      kEnter}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A walker with a child volume of his own, hidden (his parent switched off) inside a volume,
// then let out again and walked away: both enter once more on the step after, and leave.
TEST(PhysicsWorld, AMoverReactivatedInsideAVolumeEntersAndLeavesAgain) {
  World w;
  w.Volume("Zone", {0, 1, 0}, {4, 2, 4});
  SceneObject& root = w.Object("Root", {0, 0.05f, 0});
  CharacterMover* mover = &w.Walker("Body", {0, 0.05f, 0}, &root);
  SceneObject& part = w.Object("Part", {0, 1, 0}, &mover->object());
  auto* sphere = part.AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 0.5f;
  EXPECT_EQ(w.Step(), (Log{"Zone:enter Body", "Zone:enter Part"}));
  // Only the parent is switched off, so the walker and the part under it must both drop out
  // through the hierarchy, with no exit reported.
  root.SetActive(false);
  EXPECT_EQ(w.Step(), kNone);
  root.SetActive(true);
  // The move comes before the first step after reactivation, so the mover has to work again at
  // once. It ends at 0.1, still well inside the zone, which reaches to 2.
  mover->Move({0.1f, 0, 0});
  EXPECT_EQ(w.Step(), (Log{"Zone:enter Body", "Zone:enter Part"}));
  // Ends at 6.1, where even the part's sphere of radius 0.5 is clear of the zone.
  mover->Move({6, 0, 0});
  EXPECT_EQ(w.Step(), (Log{"Zone:exit Body", "Zone:exit Part"}));
}

// One move of a walker across a thin volume, between two steps.
struct PassCase {
  const char* name;
  glm::vec3 move;
  bool ignoredLayers;
  Log expected;
};

class FastMoves : public ::testing::TestWithParam<PassCase> {};

// The zone is 0.1 thick around x = 0 and the walker starts at -3 with radius 0.4. A move of 6 ends
// at 3, with no overlap at either end, so the enter and exit can only come from the path swept
// between steps. A move of 2 ends at -1 with the front at -0.6, short of the zone's face at -0.05.
TEST_P(FastMoves, MeetTheVolumesOnTheWay) {
  World w;
  w.Volume("Zone", {0, 1, 0}, {0.1f, 2, 4});
  CharacterMover* mover = &w.Walker("Body", {-3, 0.05f, 0});
  SceneObject& body = mover->object();
  w.Record(body);
  if (GetParam().ignoredLayers) {
    // The zone stays on layer 0. The sweep along the path must respect the layer matrix just as a
    // resting overlap does.
    body.SetLayer(3);
    w.physics->IgnoreLayerCollision(3, 0);
  }
  EXPECT_EQ(w.Step(), kNone);
  mover->Move(GetParam().move);
  EXPECT_EQ(w.Step(), GetParam().expected);
  EXPECT_EQ(w.Step(), kNone);  // nothing more once past or inside
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FastMoves,
    ::testing::Values(
        PassCase{"ThroughInOneMove",
                 {6, 0, 0},
                 false,
                 {"Zone:enter Body", "Body:enter Zone", "Zone:exit Body", "Body:exit Zone"}},
        PassCase{"IntoItInOneMove", {3, 0, 0}, false, {"Zone:enter Body", "Body:enter Zone"}},
        PassCase{"ShortOfIt", {2, 0, 0}, false, {}},
        PassCase{"ThroughOnAnIgnoredLayer", {6, 0, 0}, true, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Only the part has a collider, yet both it and the body above it are told, the part first. The
// zone has no recorder, so its own call leaves no line.
TEST(PhysicsWorld, EventsReachTheBodyCarryingAChildCollider) {
  World w;
  SceneObject& zone = w.Object("Zone", {0, 0, 0});
  zone.AddComponent<BoxCollider>()->isTrigger = true;
  SceneObject& body = w.Object("Body", {4, 0, 0});
  body.AddComponent<Rigidbody>();
  w.Record(body);
  SceneObject& part = w.Object("Part", {4, 0, 0}, &body);
  part.AddComponent<SphereCollider>()->radius = 0.2f;
  w.Record(part);
  w.Step();
  // Moving the body takes its child along, which brings the part's sphere from 4 to the zone at
  // the origin.
  body.transform().SetPosition({0, 0, 0});
  EXPECT_EQ(w.Step(), (Log{"Part:enter Zone", "Body:enter Zone"}));
}

// The volume is told first and its handler switches the mover off, so the mover's own enter must
// be dropped. Once reactivated it is still inside, so the volume is told again, with no exit in
// between.
TEST(PhysicsWorld, AHandlerThatDeactivatesTheOtherSideStopsItsCalls) {
  VolumeScene s;
  s.volume->GetComponent<Recorder>()->onEnter = [](Collider& other) {
    other.object().SetActive(false);
  };
  s.Step();
  MoveIn(s);
  EXPECT_EQ(s.Step(), (Log{"Volume:enter Mover"}));
  s.mover->SetActive(true);
  EXPECT_EQ(s.Step(), (Log{"Volume:enter Mover"}));
}

TEST(PhysicsWorld, AHandlerThatDestroysObjectsIsSafe) {
  World w;
  SceneObject& zone = w.Object("Zone", {0, 0, 0});
  zone.AddComponent<BoxCollider>()->isTrigger = true;
  Recorder& r = w.Record(zone);
  // These pointers are used only up to the step that destroys the visitors; after it they must not
  // be touched.
  std::vector<SceneObject*> visitors;
  for (int i = 0; i < 3; ++i) {
    SceneObject& v = w.Object("V" + std::to_string(i), {10, 0, 0});
    v.AddComponent<SphereCollider>()->radius = 0.1f;
    v.AddComponent<Rigidbody>();
    visitors.push_back(&v);
  }
  // Each entry destroys every visitor and the zone itself.
  r.onEnter = [&](Collider&) {
    for (SceneObject* v : visitors) w.engine->Destroy(*v);
    w.engine->Destroy(zone);
  };
  w.Step();
  for (SceneObject* v : visitors) v->transform().SetPosition({0, 0, 0});
  EXPECT_EQ(w.Step(), (Log{"Zone:enter V0"})) << "destroyed objects get no further calls";
  EXPECT_EQ(w.Step(), kNone);
  // The zone and the three visitors are gone from physics too, not merely silenced.
  EXPECT_EQ(w.physics->colliderCount(), 0u);
}

// A and B overlap but have no rigidbody, so they are never reported as a pair. K brings one, and
// that is enough for a contact with a static solid.
TEST(PhysicsWorld, TwoStaticSolidsNeverMeetAndSolidBodiesReportContact) {
  World w;
  SceneObject& a = w.Object("A", {0, 0, 0});
  a.AddComponent<BoxCollider>();
  w.Record(a);
  SceneObject& b = w.Object("B", {0.5f, 0, 0});
  b.AddComponent<BoxCollider>();
  w.Record(b);
  EXPECT_EQ(w.Step(), kNone);
  SceneObject& k = w.Object("K", {3, 0, 0});
  k.AddComponent<BoxCollider>();
  k.AddComponent<Rigidbody>()->isKinematic = true;
  w.Record(k);
  w.Step();
  // K is now 0.7 from B and 1.2 from A, so its box reaches B alone. At 1.1, below, it is still
  // clear of A, and any new line there would be a repeat for B.
  k.transform().SetPosition({1.2f, 0, 0});
  EXPECT_EQ(w.Step(), (Log{"B:contact K", "K:contact B"}));
  k.transform().SetPosition({1.1f, 0, 0});
  EXPECT_EQ(w.Step(), kNone) << "one report per contact";
}

TEST(PhysicsWorld, LayerMatrixLastsAndRejectsBadLayers) {
  World w;
  w.physics->IgnoreLayerCollision(2, 2);
  EXPECT_TRUE(w.physics->GetIgnoreLayerCollision(2, 2));
  EXPECT_FALSE(w.physics->GetIgnoreLayerCollision(2, 3));
  // The mask has one bit for each layer that still collides, so ignoring the pair 2 and 2 clears
  // bit 2 of layer 2's own mask.
  EXPECT_EQ(w.physics->LayerCollisionMask(2) & (1u << 2), 0u);
  // Layers out of range, above or below, are refused with one warning for each call.
  w.physics->IgnoreLayerCollision(40, 1);
  w.physics->IgnoreLayerCollision(-1, 1);
  EXPECT_EQ(w.diagnostics.warnings.size(), 2u);
  w.physics->IgnoreLayerCollision(2, 2, false);
  EXPECT_FALSE(w.physics->GetIgnoreLayerCollision(2, 2));
}

TEST(PhysicsWorld, LayerMatrixOutlivesSceneLoads) {
  World w;
  const std::string scene = R"({"objects": [
      {"name": "Volume", "layer": 2, "components": [{"type": "BoxCollider", "isTrigger": true},
                                                    {"type": "Recorder"}]},
      {"name": "Other", "layer": 2, "transform": {"position": [0.2, 0, 0]},
       "components": [{"type": "SphereCollider", "radius": 0.2}, {"type": "Rigidbody"}]}]})";
  ASSERT_TRUE(w.engine->LoadSceneFromText(scene, "first", 0).ok);
  w.physics->IgnoreLayerCollision(2, 2);
  ASSERT_TRUE(w.engine->LoadSceneFromText(scene, "second", 1).ok);
  // The second load made a new Recorder with a null log, so it has to be hooked up here; one
  // hooked before the load would not count.
  w.engine->FindObject("Volume")->GetComponent<Recorder>()->log = &w.log;
  EXPECT_EQ(w.Step(), kNone) << "layer 2 still passes through layer 2";
  // The two already overlap, at 0 and 0.2, so lifting the rule is enough to bring the enter on the
  // next step, with nothing moved.
  w.physics->IgnoreLayerCollision(2, 2, false);
  EXPECT_EQ(w.Step(), (Log{"Volume:enter Other"}));
}

TEST(PhysicsWorld, RayHitsTheFirstColliderAndFollowsMovedObjects) {
  World w;
  SceneObject& volume = w.Object("Volume", {0, 0, 3});
  volume.AddComponent<BoxCollider>()->isTrigger = true;
  SceneObject& wall = w.Object("Wall", {0, 0, 6});
  wall.AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
  SceneObject& hidden = w.Object("Hidden", {0, 0, 5});
  hidden.AddComponent<BoxCollider>();
  hidden.SetLayer(kIgnoreRaycastLayer);

  // No step has run yet, so the query itself has to bring in objects that were just created.
  auto hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Volume") << "triggers are hit by default";
  hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, kDefaultRaycastLayers,
                           QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Wall") << "layer 2 is passed over";
  // The wall is centred at 6 and 0.2 thick, so its near face is at 5.9.
  EXPECT_NEAR(hit->distance, 5.9f, 1e-3f);
  hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Hidden");

  // Moved without a step or a sync, so the hit at 3.9 shows that the ray sees the new place.
  wall.transform().SetPosition({0, 0, 4});
  // Changes only what a query does when it isn't told how to treat triggers. The later call that
  // passes Collide still finds the volume.
  w.physics->queriesHitTriggers = false;
  hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Wall");
  EXPECT_NEAR(hit->distance, 3.9f, 1e-3f);
  // Hits come back sorted by distance: the volume around 3, the wall at 4 and the hidden box
  // around 5, not in order of creation.
  auto all =
      w.physics->RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, QueryTriggers::Collide);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->object().name(), "Volume");
  EXPECT_EQ(all[1].collider->object().name(), "Wall");
  EXPECT_EQ(all[2].collider->object().name(), "Hidden");
}

// A collider on its way out (destroyed this frame, gone at its end) is no longer met.
TEST(PhysicsWorld, ADestroyedColliderLeavesRaysAtOnce) {
  World w;
  SceneObject& wall = w.Object("Wall", {0, 0, 4});
  wall.AddComponent<BoxCollider>()->size = {4, 4, 0.2f};
  SceneObject& part = w.Object("Part", {0, 0, 2});
  part.AddComponent<BoxCollider>();
  auto hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Part");
  // Removes the collider alone and leaves its object in place. The next ray must pass it with no
  // step in between.
  w.engine->Destroy(*part.GetComponent<BoxCollider>());
  hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Wall");
  w.engine->Destroy(wall);
  EXPECT_FALSE(w.physics->Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST(PhysicsWorld, SphereOverlapsFindWhatTheSphereReachesIntoOnly) {
  World w;
  // A box volume with its corner at (1, 1); a convex crate; a sphere; a solid on layer 2.
  SceneObject& box = w.Object("Box", {0, 0, 0});
  box.AddComponent<BoxCollider>()->size = {2, 2, 2};
  box.GetComponent<BoxCollider>()->isTrigger = true;
  SceneObject& crate = w.Object("Crate", {4, 0, 0});
  auto* hull = crate.AddComponent<MeshCollider>();
  hull->convex = true;
  hull->isTrigger = true;
  hull->vertices = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                    {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};
  SceneObject& ball = w.Object("Ball", {0, 0, 4});
  ball.AddComponent<SphereCollider>()->radius = 0.5f;
  SceneObject& hidden = w.Object("Hidden", {0, 0, -4});
  hidden.AddComponent<BoxCollider>();
  hidden.SetLayer(kIgnoreRaycastLayer);

  struct Case {
    glm::vec3 centre;
    float radius;
    std::vector<std::string> found;
  };
  // The edge is 0.5 away along both x and z, about 0.707 in a straight line. With a radius of
  // about 0.677 the sphere's bounding box still overlaps the box, so the empty result needs a test
  // of the real shapes.
  const float corner = std::sqrt(2.0f) * 0.5f;  // from (1.5, 0, 1.5) to the box's edge
  // The third case spans x from 0.8 to 3.2, which reaches into the box ending at 1 and the crate
  // starting at 3. Names are compared in order, Box before Crate.
  const Case cases[] = {
      {{1.5f, 0, 1.5f}, corner + 0.03f, {"Box"}},  // 3 cm into the box over its edge
      {{1.5f, 0, 1.5f}, corner - 0.03f, {}},       // 3 cm short of it
      {{2.0f, 0, 0}, 1.2f, {"Box", "Crate"}},     {{0, 0, 3.0f}, 0.6f, {"Ball"}},
      {{0, 0, -3.0f}, 0.6f, {"Hidden"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (const auto& hit :
         w.physics->OverlapSphere(c.centre, c.radius, kAllLayers, QueryTriggers::Collide))
      names.push_back(hit->object().name());
    EXPECT_EQ(names, c.found) << "sphere at " << c.centre.x << ", " << c.centre.z;
  }
  // Triggers and layers are left out as for ray casts.
  EXPECT_TRUE(
      w.physics->OverlapSphere({2.0f, 0, 0}, 1.2f, kAllLayers, QueryTriggers::Ignore).empty());
  // With no layer mask given, the overlap takes in the layer that the default ray cast mask leaves
  // out, as the next line shows.
  EXPECT_EQ(w.physics->OverlapSphere({0, 0, -3.0f}, 0.6f).size(), 1u) << "every layer at first";
  EXPECT_TRUE(w.physics->OverlapSphere({0, 0, -3.0f}, 0.6f, kDefaultRaycastLayers).empty());
}

// Four ways to have no usable shape: a side of zero, a negative radius, a mesh collider with no
// mesh at all and one naming an unknown mesh. The warnings are read by index, so they must come in
// the order the objects were made.
TEST(PhysicsWorld, ShapesWithoutVolumeAreReportedByPathAndLeftOut) {
  World w;
  SceneObject& house = w.Object("House", {0, 0, 0});
  SceneObject& wall = w.Object("Wall", {0, 0, 0}, &house);
  wall.AddComponent<BoxCollider>()->size = {1, 0, 1};
  w.Object("Ball", {0, 0, 0}, &house).AddComponent<SphereCollider>()->radius = -1.0f;
  w.Object("Lump", {0, 0, 0}, &house).AddComponent<MeshCollider>();
  w.Object("Odd", {0, 0, 0}, &house).AddComponent<MeshCollider>()->mesh = "teapot";
  w.Step();
  // The second step would double the warnings if a refused shape were reported each time it was
  // looked at.
  w.Step();
  ASSERT_EQ(w.diagnostics.warnings.size(), 4u) << "each reported once";
  EXPECT_NE(w.diagnostics.warnings[0].find("BoxCollider on 'House/Wall'"), std::string::npos);
  EXPECT_NE(w.diagnostics.warnings[1].find("SphereCollider on 'House/Ball'"), std::string::npos);
  EXPECT_NE(w.diagnostics.warnings[2].find("House/Lump"), std::string::npos);
  EXPECT_NE(w.diagnostics.warnings[3].find("teapot"), std::string::npos);
  EXPECT_EQ(w.physics->colliderCount(), 0u);
  wall.GetComponent<BoxCollider>()->size = {1, 1, 1};
  // A refused collider is tried again once it says its fields changed, and then takes its place in
  // the world.
  wall.GetComponent<BoxCollider>()->FieldsChanged();
  w.Step();
  EXPECT_EQ(w.physics->colliderCount(), 1u) << "mended, it joins";
}

TEST(PhysicsWorld, MeshColliderTakesItsMeshFromTheLookup) {
  World w;
  // Serves as the source of meshes for colliders that name none and list no vertices. Here it
  // gives a cube for one object name and null for others.
  w.physics->SetMeshLookup([](const SceneObject& o) {
    return o.name() == "Drawn" ? FindPrimitiveMesh("cube") : nullptr;
  });
  SceneObject& drawn = w.Object("Drawn", {0, 0, 3});
  auto* mesh = drawn.AddComponent<MeshCollider>();
  mesh->convex = true;
  mesh->isTrigger = true;
  auto hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  // The cube is centred at 3 and its near face is met at 2.5, so it is one unit wide. No warning
  // may appear, as the lookup supplied the shape.
  EXPECT_NEAR(hit->distance, 2.5f, 0.02f);
  EXPECT_TRUE(w.diagnostics.warnings.empty());
}

TEST(PhysicsWorld, MeshColliderFromListedVertices) {
  World w;
  // Eight corners of a box from -1 to 1 in x and z and 0 to 2 in y, hence the ray at height 1 and
  // the front face at 5 - 1 = 4.
  const std::vector<glm::vec3> corners = {{-1, 0, -1}, {-1, 0, 1}, {-1, 2, -1}, {-1, 2, 1},
                                          {1, 0, -1},  {1, 0, 1},  {1, 2, -1},  {1, 2, 1}};
  SceneObject& crate = w.Object("Crate", {0, 0, 5});
  auto* hull = crate.AddComponent<MeshCollider>();
  hull->convex = true;
  hull->vertices = corners;
  auto hit = w.physics->Raycast({0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.0f, 0.02f);
  // Its surface, as the navigation-mesh build reads it: the hull's faces, facing out.
  std::vector<glm::vec3> tris;
  ASSERT_TRUE(hull->AppendWorldTriangles(tris));
  // Six faces of two triangles each, three points to a triangle, so 36 points in world space.
  ASSERT_EQ(tris.size(), 12u * 3u);
  for (std::size_t i = 0; i < tris.size(); i += 3) {
    // The cross product follows the winding. Its dot product with the direction from the crate's
    // centre at (0, 1, 5) to the triangle's middle is positive only when the triangle faces
    // outward.
    const glm::vec3 n = glm::cross(tris[i + 1] - tris[i], tris[i + 2] - tris[i]);
    const glm::vec3 mid = (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f;
    EXPECT_GT(glm::dot(n, mid - glm::vec3(0, 1, 5)), 0.0f);
  }
  // The same list as a hollow triangle mesh needs its triangles, each index among the vertices.
  SceneObject& shell = w.Object("Shell", {0, 0, -5});
  auto* mesh = shell.AddComponent<MeshCollider>();
  mesh->vertices = corners;
  // Eight vertices allow indices 0 to 7, so 9 must be refused by a warning that names it.
  mesh->triangles = {0, 1, 9};
  w.Step();
  ASSERT_EQ(w.diagnostics.warnings.size(), 1u);
  EXPECT_NE(w.diagnostics.warnings[0].find("index 9"), std::string::npos);
  mesh->triangles = {0, 1, 3, 0, 3, 2};  // the face at x = -1
  mesh->FieldsChanged();
  // Starts at x = -3 and meets the face at -1 after 2 units. It strikes the middle of the square,
  // on the diagonal the two triangles share, which must not let it slip through.
  hit = w.physics->Raycast({-3, 1, -5}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Shell");
  EXPECT_NEAR(hit->distance, 2.0f, 1e-3f);
}

// The character mover in a scene: a floor, a wall and a trigger in its way.
struct MoverScene : World {
  SceneObject* burglar;
  CharacterMover* mover;
  MoverScene() {
    SceneObject& floor = Object("Floor", {0, -0.5f, 0});
    // One unit thick and centred at -0.5, so its top is at y = 0 and it reaches 20 units out from
    // the origin each way.
    floor.AddComponent<BoxCollider>()->size = {40, 1, 40};
    Record(floor);
    SceneObject& wall = Object("Wall", {0, 1, 6});
    // Its near face is at z = 5.95 and it is only 0.1 thick, less than one fast step.
    wall.AddComponent<BoxCollider>()->size = {10, 2, 0.1f};
    Record(wall);
    SceneObject& loot = Object("Loot", {0, 1, 3});
    auto* volume = loot.AddComponent<BoxCollider>();
    volume->isTrigger = true;
    Record(loot);
    burglar = &Object("Burglar", {0, 0.08f, 0});
    mover = burglar->AddComponent<CharacterMover>();
    mover->radius = 0.5f;
    mover->height = 2.0f;
    mover->center = {0, 1, 0};
    // Its own trigger volume and a solid part it carries never get in its way.
    SceneObject& carried = Object("Carried", {0, 1, 0.6f}, burglar);
    carried.AddComponent<BoxCollider>();
    Record(*burglar);
  }
};

TEST(CharacterMover, WalksIntoTriggersAndStopsAtAThinWallAtAnySpeed) {
  MoverScene s;
  // Keeps the lines of the first step as well, so a contact with the floor reported there is not
  // lost to the clearing in the next Step.
  Log seen = s.Step();
  for (int frame = 0; frame < 60; ++frame) {
    // Each move is 0.4 units, four times the wall's thickness, and 60 of them ask for 24 units.
    // Only a swept move stops at the wall instead of jumping over it.
    s.mover->Move({0, 0, 20.0f * kStep});  // 20 units a second
    for (const std::string& line : s.Step()) seen.push_back(line);
  }
  const float z = s.burglar->transform().position().z;
  // The near face at 5.95 less the radius of 0.5 gives 5.45 as the furthest the centre may get.
  // The lower bound of 5.2 leaves room for a small gap kept before the wall.
  EXPECT_LT(z, 6.0f - 0.05f - 0.5f + 1e-3f);
  EXPECT_GT(z, 5.2f);
  EXPECT_TRUE(s.mover->isGrounded());
  EXPECT_NE(s.mover->collisionFlags() & kCollidedSides, 0);
  // What it carries moves with it and meets what it meets, though it never blocks it.
  const Log expected = {"Floor:contact Burglar", "Burglar:contact Floor", "Loot:enter Carried",
                        "Loot:enter Burglar",    "Burglar:enter Loot",    "Loot:exit Carried",
                        "Loot:exit Burglar",     "Burglar:exit Loot",     "Wall:contact Carried",
                        "Wall:contact Burglar",  "Burglar:contact Wall"};
  EXPECT_EQ(seen, expected);
  EXPECT_NEAR(s.mover->velocity().z, 0.0f, 1e-4f) << "held at the wall";
}

TEST(CharacterMover, FallsWithTheCallersGravityAndLands) {
  MoverScene s;
  s.burglar->transform().SetPosition({0, 3, 0});
  int frames = 0;
  // Falls 0.2 a frame from 3, so landing takes about 15 frames. The limit of 300 ends the loop if
  // the ground is never reported.
  while (!s.mover->isGrounded() && frames < 300) {
    s.mover->Move({0, -10.0f * kStep, 0});
    s.Step();
    ++frames;
  }
  EXPECT_TRUE(s.mover->isGrounded());
  EXPECT_NEAR(s.burglar->transform().position().y, 0.08f, 0.02f);
  // Accepts -20 to 0, since the floor may cut the last move short and leave less than the full
  // -10.
  EXPECT_NEAR(s.mover->velocity().y, -10.0f, 10.0f);
}

TEST(CharacterMover, HonoursTheLayerMatrix) {
  MoverScene s;
  s.engine->FindObject("Wall")->SetLayer(5);
  s.burglar->SetLayer(6);
  s.physics->IgnoreLayerCollision(5, 6);
  // Ten units in all, which takes the burglar past the wall at 6. No step runs in between, so each
  // move has to read the layers and the matrix itself.
  for (int frame = 0; frame < 40; ++frame) s.mover->Move({0, 0, 0.25f});
  EXPECT_GT(s.burglar->transform().position().z, 8.0f);
}

// Once every pair has been met and every buffer has grown, a walker going to and fro through a
// volume, bumping a wall and a second walker, the steps that report it, and a look along the
// walkers' path at everything on it (as a resident's sight casts each step) allocate nothing.
TEST(CharacterMover, StepsAndMovesInSteadyStateAllocateNothing) {
  MoverScene s;
  CharacterMover& other = s.Walker("Other", {0.3f, 0.08f, 5.0f});
  s.Volume("Zone", {0, 1, 2}, {2, 2, 1});
  for (Recorder* r : s.engine->FindAll<Recorder>()) r->log = nullptr;  // calls, but no lines
  uint64_t allocations = 0;
  // Kept outside the loops and filled again by each cast, so the room it gained in an earlier
  // round is reused.
  std::vector<RaycastHit> hits;
  std::size_t most = 0;
  for (int round = 0; round < 3; ++round) {
    const AllocationMeter meter;
    for (int frame = 0; frame < 120; ++frame) {
      // Forward for 40 frames, back for 40, then forward again. The other walker does the reverse,
      // so the two keep meeting and parting.
      const float dz = (frame / 40) % 2 == 0 ? 0.15f : -0.15f;
      s.mover->Move({0, -0.02f, dz});
      other.Move({0, -0.02f, -dz});
      s.physics->RaycastAll({0.1f, 0.9f, -3.0f}, {0, 0, 1}, 20.0f, kAllLayers,
                            QueryTriggers::Collide, hits);
      most = std::max(most, hits.size());
      // Called directly instead of through the engine's Step, so the meter covers moves, queries
      // and physics but not the rest of a frame.
      s.physics->PhysicsStep(kStep);
    }
    // Overwritten each round on purpose: the earlier rounds are there to let the buffers grow, and
    // only the last has to be free of allocations.
    allocations = meter.count();  // the last round's
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(most, 3u) << "the look meets the walkers, the volume and the wall";
}

// The cells over a floor get their room when the floor is filed, so a walker crossing ground it
// never stood on before does not make each new cell it steps into allocate.
TEST(CharacterMover, WalkingOntoGroundNotVisitedBeforeAllocatesNothing) {
  MoverScene s;
  for (Recorder* r : s.engine->FindAll<Recorder>()) r->log = nullptr;  // calls, but no lines
  for (int frame = 0; frame < 10; ++frame) {  // the pairs it walks with are met
    // Warms up toward positive x, so the ground on the other side is still new when the measuring
    // starts.
    s.mover->Move({0.05f, -0.02f, 0});
    s.physics->PhysicsStep(kStep);
  }
  const AllocationMeter meter;
  for (int frame = 0; frame < 100; ++frame) {
    s.mover->Move({-0.15f, -0.02f, 0});
    s.physics->PhysicsStep(kStep);
  }
  EXPECT_EQ(meter.count(), 0u);
  // Ten warm-up moves end near 0.5 and a hundred of -0.15 take off 15, ending near -14.5, still on
  // the floor that reaches to -20. Without this check a blocked walker would pass the allocation
  // test.
  EXPECT_LT(s.burglar->transform().position().x, -14.0f) << "it crossed several cells";
}

}  // namespace
}  // namespace engine
