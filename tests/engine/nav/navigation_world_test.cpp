/*
 * Loads small scenes written as JSON into an engine with physics and navigation, and checks how
 * agents walk on the mesh built from the scene's colliders. String helpers write the floor, walls
 * and agents; NavScene joins them, loads them and gives access to the agents by name. A test then
 * sets destinations, steps the engine in fixed frames and reads positions back from the objects'
 * transforms. The component types must be registered and both worlds added before a scene is
 * loaded, because the mesh is already there when the load returns. The last tests run the same
 * scene twice and expect exactly equal positions.
 */
#include "engine/nav/navigation_world.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// A fixed step makes frame counts stand for game time: 30 steps are half a second, whatever the
// machine's speed.
constexpr float kFrame = 1.0f / 60.0f;

// The box is 1 high and centred at y = -0.5, which puts its top at y = 0, the height the agents
// are placed at. The size is the full edge length, so 20 reaches from -10 to 10.
std::string Floor(float size = 20.0f) {
  return R"({"name": "Floor", "static": true, "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [)" +
         std::to_string(size) + ", 1, " + std::to_string(size) + "]}]}";
}

// The position is the box's centre, so a wall standing on the floor needs a y of half its height:
// 1 for a wall 2 high.
std::string Wall(const std::string& name, glm::vec3 at, glm::vec3 size) {
  auto v = [](glm::vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           "]";
  };
  return R"({"name": ")" + name + R"(", "static": true, "transform": {"position": )" + v(at) +
         R"(}, "components": [{"type": "BoxCollider", "size": )" + v(size) + "}]}";
}

// Extra fields are pasted straight after the radius, so a non-empty string must begin with a
// comma.
std::string Agent(const std::string& name, glm::vec3 at, const std::string& fields = "") {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(at.x) +
         ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
         R"(]}, "components": [{"type": "NavAgent", "radius": 0.3)" + fields + "}]}";
}

// The engine is given pointers to the diagnostics and the game log. Members are destroyed in
// reverse order, so both must stay declared above the engine to outlive it.
struct NavScene {
  TypeRegistry types;
  RecordingDiagnostics diagnostics;
  RecordingGameLog gameLog;
  std::unique_ptr<Engine> engine;
  NavigationWorld* nav = nullptr;

  explicit NavScene(const std::vector<std::string>& objects) {
    RegisterPhysicsTypes(types);
    RegisterNavTypes(types);
    EngineConfig config;
    config.services.diagnostics = &diagnostics;
    config.services.log = &gameLog;
    engine = std::make_unique<Engine>(std::move(config), types);
    AddPhysics(*engine);
    nav = &AddNavigation(*engine);
    Load(objects);
  }
  // Called again, it puts a new scene in place of the old one in the same engine; the tests pass
  // index 1 for that second scene. A failed load is recorded but does not stop the test.
  void Load(const std::vector<std::string>& objects, int index = 0) {
    std::string json = R"({"objects": [)";
    for (std::size_t i = 0; i < objects.size(); ++i) json += (i ? ", " : "") + objects[i];
    json += "]}";
    const LoadResult r = engine->LoadSceneFromText(json, "nav test", index);
    EXPECT_TRUE(r.ok) << r.error.ToString();
  }
  // The object and its NavAgent must exist, as neither pointer is checked. An agent below another
  // object is named by its path, such as "House/Lost".
  NavAgent& agent(const std::string& name) {
    return *engine->FindObject(name)->GetComponent<NavAgent>();
  }
  glm::vec3 at(const std::string& name) { return engine->FindObject(name)->transform().position(); }
  // Frames until `done` holds or `seconds` pass; the game time taken.
  template <class F>
  float RunUntil(F done, float seconds) {
    // The condition is tested before the first step, so one that already holds returns 0 without
    // moving anything. Running out of time is not reported, which is why callers check the outcome
    // again afterwards.
    float t = 0.0f;
    while (t < seconds && !done()) {
      engine->Step(kFrame);
      t += kFrame;
    }
    return t;
  }
};

// Height is left out because the mesh surface may lie a little off the floor, which the tests
// allow for separately with 0.15.
float Flat(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

TEST(NavAgent, WalksAroundAWallAndStopsWithinStoppingDistance) {
  NavScene s({Floor(), Wall("Wall", {0, 1, 0}, {10, 2, 0.2f}),
              Agent("Walker", {0, 0, -3}, R"(, "speed": 3.5, "stoppingDistance": 0.5)")});
  ASSERT_TRUE(s.nav->hasNavMesh());
  NavAgent& a = s.agent("Walker");
  ASSERT_TRUE(a.isOnNavMesh());
  ASSERT_TRUE(a.SetDestination({0, 0, 3}));
  EXPECT_TRUE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  // An agent that has not set off yet also has zero velocity, so the wait must first get past the
  // opening frames.
  float seconds = s.RunUntil(
      [&] { return glm::length(a.velocity()) == 0.0f && s.engine->time().frameCount > 10; }, 15.0f);
  const float left = Flat(s.at("Walker"), {0, 0, 3});
  EXPECT_LE(left, 0.5f + 0.15f);
  EXPECT_GE(left, 0.3f) << "it stopped short, at its stopping distance";
  EXPECT_LE(a.remainingDistance(), 0.55f);
  // Round an end of the wall, at x = 5, the way is at least 2 * sqrt(5^2 + 3^2) = 11.66. Less the
  // stopping distance of 0.5 that leaves just over 11, or about 3.1 s at speed 3.5; straight
  // through would take about 1.6 s.
  EXPECT_GT(seconds, 11.0f / 3.5f) << "around the wall, not through it";
  EXPECT_EQ(a.desiredVelocity(), glm::vec3(0.0f));
  EXPECT_NEAR(s.at("Walker").y, 0.0f, 0.15f) << "on the floor";
}

TEST(NavAgent, TurnsTowardItsMotionAtItsAngularSpeed) {
  // Yaw read back in 0..360; positive yaw turns +Z toward +X.
  struct Case {
    glm::vec3 destination;
    float angularSpeed;  // degrees per second
    int frames;
    float yaw;  // expected after `frames`
    // Cases caught in the middle of a turn get 3 degrees, two frames' worth at 90 degrees a second
    // (1.5 each). Finished turns must be within half a degree.
    float tolerance;
  } cases[] = {
      {{5, 0, 0}, 90, 30, 45, 3},         // half a second at 90 degrees a second
      {{5, 0, 0}, 90, 90, 90, 0.5f},      // then facing the motion
      {{-5, 0, 0}, 90, 30, 315, 3},       // the other way round
      {{-3, 0, -3}, 90, 120, 225, 0.5f},  // more than a half turn, within 1.5 s
      {{3, 0, 3}, 3600, 5, 45, 0.5f},     // faster than one frame's motion turns
      {{0, 0, 5}, 90, 60, 0, 0.5f},       // already facing it
  };
  for (const Case& c : cases) {
    NavScene s(
        {Floor(), Agent("Walker", {0, 0, 0},
                        R"(, "speed": 2, "angularSpeed": )" + std::to_string(c.angularSpeed))});
    ASSERT_TRUE(s.agent("Walker").SetDestination(c.destination));
    for (int i = 0; i < c.frames; ++i) s.engine->Step(kFrame);
    const float yaw = s.engine->FindObject("Walker")->transform().eulerAngles().y;
    // The remainder folds the difference into -180..180, so a yaw of 359.9 counts as 0.1 away from
    // 0 and not 359.9.
    const float off = std::abs(std::remainder(yaw - c.yaw, 360.0f));
    EXPECT_LE(off, c.tolerance) << "toward " << c.destination.x << ", " << c.destination.z << " at "
                                << c.angularSpeed << " deg/s: yaw " << yaw;
  }
}

// Two flows of agents meeting head-on on open floor (north of z = 2), west and east, four
// abreast in lanes a metre apart, the east lanes half a metre off the west ones: they must
// pass between one another.
std::vector<std::string> Flows(int perSide) {
  // The first half of the numbers walks from the west, the second from the east. With 72 a side, k
  // = 5 is column 1 of row 1: x = -14, z = 3 in the west and x = 13, z = 3.5 in the east. The 18
  // rows reach z = 19.5, which needs the floor of 40.
  std::vector<std::string> out;
  for (int i = 0; i < 2 * perSide; ++i) {
    const bool west = i < perSide;
    const int k = i % perSide;
    const float x = (west ? -15.0f : 12.0f) + static_cast<float>(k % 4);
    const float z = 2.0f + static_cast<float>(k / 4) + (west ? 0.0f : 0.5f);
    out.push_back(Agent("Walker" + std::to_string(i), {x, 0, z}, R"(, "speed": 2)"));
  }
  return out;
}

// Each agent is sent 24 units straight across at its own z, so both flows have to cross the
// middle. perSide must be the number given to Flows, since it decides who goes which way.
void SendFlows(NavScene& s, int perSide) {
  for (int i = 0; i < 2 * perSide; ++i) {
    const glm::vec3 at = s.at("Walker" + std::to_string(i));
    s.agent("Walker" + std::to_string(i))
        .SetDestination(at + glm::vec3(i < perSide ? 24 : -24, 0, 0));
  }
}

// Head-on in a corridor just wide enough for two: without avoidance they would stand nose to
// nose. A large crowd elsewhere (past the size where steering gets cheaper) must not change that.
class CorridorPass : public ::testing::TestWithParam<int> {};

TEST_P(CorridorPass, TwoAgentsPassInACorridor) {
  // The parameter is the size of the extra crowd. The corridor's inner faces are at z = -1.1 and
  // 1.1, and the crowd starts at z = 2, beyond the north wall, so it shares the mesh but not the
  // corridor.
  std::vector<std::string> objects = {Floor(GetParam() ? 40.0f : 20.0f),
                                      Wall("North", {0, 1, 1.2f}, {16, 2, 0.2f}),
                                      Wall("South", {0, 1, -1.2f}, {16, 2, 0.2f}),
                                      Agent("West", {-6, 0, 0}, R"(, "speed": 3, "radius": 0.4)"),
                                      Agent("East", {6, 0, 0}, R"(, "speed": 3, "radius": 0.4)")};
  for (std::string& b : Flows(GetParam() / 2)) objects.push_back(std::move(b));
  NavScene s(objects);
  ASSERT_EQ(s.nav->agentCount(), static_cast<std::size_t>(GetParam() + 2));
  SendFlows(s, GetParam() / 2);
  NavAgent& w = s.agent("West");
  NavAgent& e = s.agent("East");
  ASSERT_TRUE(w.SetDestination({6, 0, 0}));
  ASSERT_TRUE(e.SetDestination({-6, 0, 0}));
  float closest = 1e9f;
  s.RunUntil(
      [&] {
        // The distance is taken inside the condition because that runs before every step;
        // measuring after the run would miss the moment they pass.
        closest = std::min(closest, Flat(s.at("West"), s.at("East")));
        return Flat(s.at("West"), {6, 0, 0}) < 0.1f && Flat(s.at("East"), {-6, 0, 0}) < 0.1f;
      },
      20.0f);
  EXPECT_LT(Flat(s.at("West"), {6, 0, 0}), 0.1f);
  EXPECT_LT(Flat(s.at("East"), {-6, 0, 0}), 0.1f);
  EXPECT_GT(closest, 0.6f);
  EXPECT_LT(std::abs(s.at("West").z), 1.0f) << "stayed in the corridor";
}

// 144 is the same crowd as the 72 a side used in the last test.
INSTANTIATE_TEST_SUITE_P(NavAgent, CorridorPass, ::testing::Values(0, 144),
                         [](const auto& param_info) {
                           return param_info.param ? "AmidALargeCrowd" : "Alone";
                         });

// The block covers z from 12 to 18 and the floor ends at 10, so no path leads across. The floor's
// edge less the radius of 0.3 gives the 9.7 expected below.
TEST(NavAgent, UnreachableDestinationLeadsToTheNearestReachablePoint) {
  NavScene s({Floor(), Wall("Block", {0, 1.5f, 15}, {6, 3, 6}), Agent("Walker", {0, 0, 0})});
  NavAgent& a = s.agent("Walker");
  ASSERT_TRUE(a.SetDestination({0, 3, 15}));
  s.RunUntil([&] { return s.engine->time().frameCount > 10 && glm::length(a.velocity()) == 0.0f; },
             15.0f);
  EXPECT_NEAR(s.at("Walker").z, 9.7f, 0.3f);
  // The agent's destination becomes the point it can reach, not the one that was asked for.
  EXPECT_NEAR(a.destination().z, 9.7f, 0.3f);
  EXPECT_FALSE(s.nav->IsReachable(s.at("Walker"), {0, 3, 15}));
  EXPECT_TRUE(s.nav->IsReachable({0, 0, 0}, {5, 0, 5}));
}

TEST(NavAgent, StopsAndResumes) {
  NavScene s({Floor(), Agent("Walker", {-5, 0, 0}, R"(, "speed": 2, "acceleration": 100)")});
  NavAgent& a = s.agent("Walker");
  ASSERT_TRUE(a.SetDestination({5, 0, 0}));
  for (int i = 0; i < 30; ++i) s.engine->Step(kFrame);
  // At an acceleration of 100 a speed of 2 is gone in about two frames, so the ten that follow are
  // ample before the held position is taken.
  a.isStopped = true;
  for (int i = 0; i < 10; ++i) s.engine->Step(kFrame);
  const glm::vec3 held = s.at("Walker");
  for (int i = 0; i < 30; ++i) s.engine->Step(kFrame);
  EXPECT_LT(Flat(s.at("Walker"), held), 1e-3f);
  EXPECT_EQ(a.velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(a.hasPath()) << "it keeps its destination";
  a.isStopped = false;
  s.RunUntil([&] { return Flat(s.at("Walker"), {5, 0, 0}) < 0.1f; }, 10.0f);
  EXPECT_LT(Flat(s.at("Walker"), {5, 0, 0}), 0.1f);
}

TEST(NavAgent, ADestinationWhereItStandsAsksForNoMotion) {
  NavScene s({Floor(), Agent("Dog", {2, 0, 2}, R"(, "stoppingDistance": 0.2)")});
  NavAgent& a = s.agent("Dog");
  for (int i = 0; i < 3; ++i) {
    // The target is 0.1 away, inside the stopping distance of 0.2. It is set anew each frame, as
    // code following something close by would do, and must not make the agent creep.
    ASSERT_TRUE(a.SetDestination(s.at("Dog") + glm::vec3(0.1f, 0, 0)));
    s.engine->Step(kFrame);
    EXPECT_EQ(a.desiredVelocity(), glm::vec3(0.0f));
    EXPECT_EQ(a.velocity(), glm::vec3(0.0f));
  }
}

TEST(NavAgent, MovedByCodeItWalksOnFromThere) {
  NavScene s({Floor(), Agent("Walker", {-5, 0, 0}, R"(, "speed": 2)")});
  NavAgent& a = s.agent("Walker");
  ASSERT_TRUE(a.SetDestination({5, 0, 5}));
  for (int i = 0; i < 10; ++i) s.engine->Step(kFrame);
  // Writing the transform directly keeps the destination: the agent must carry on from the new
  // place and not jump back to its old one. One frame at speed 2 covers only 0.03, well within the
  // 0.2 allowed.
  s.engine->FindObject("Walker")->transform().SetPosition({4, 0, -6});
  s.engine->Step(kFrame);
  EXPECT_LT(Flat(s.at("Walker"), {4, 0, -6}), 0.2f);
  s.RunUntil([&] { return Flat(s.at("Walker"), {5, 0, 5}) < 0.1f; }, 10.0f);
  EXPECT_LT(Flat(s.at("Walker"), {5, 0, 5}), 0.1f);
  // Unlike a move through the transform, Warp drops the path.
  EXPECT_TRUE(a.Warp({-8, 0, -8}));
  EXPECT_LT(Flat(s.at("Walker"), {-8, 0, -8}), 1e-3f);
  EXPECT_FALSE(a.hasPath());
}

TEST(NavAgent, OffTheMeshIsReportedByPathAndStandsStill) {
  NavScene s({Floor(), R"({"name": "House", "children": [)" + Agent("Lost", {30, 0, 0}) + "]}"});
  NavAgent& a = s.agent("House/Lost");
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.SetDestination({0, 0, 0}));
  ASSERT_EQ(s.diagnostics.warnings.size(), 1u);
  EXPECT_NE(s.diagnostics.warnings[0].find("'House/Lost'"), std::string::npos);
  for (int i = 0; i < 10; ++i) s.engine->Step(kFrame);
  // Exact equality: an agent without a place on the mesh must not be moved at all, not even onto
  // the nearest walkable point.
  EXPECT_EQ(s.at("House/Lost"), glm::vec3(30, 0, 0));
  EXPECT_EQ(s.diagnostics.warnings.size(), 1u) << "told once";
  EXPECT_TRUE(a.Warp({3, 0, 3}));
  EXPECT_TRUE(a.isOnNavMesh());
}

// The wall is the only static collider, and its top is 0.2 deep, too narrow for an agent to stand
// on. Queries must then answer with empty results.
TEST(NavigationWorld, NoWalkableGeometryBuildsNoMesh) {
  NavScene s({Wall("Wall", {0, 1, 0}, {4, 2, 0.2f}), Agent("Walker", {0, 0, -3})});
  EXPECT_FALSE(s.nav->hasNavMesh());
  EXPECT_FALSE(s.agent("Walker").isOnNavMesh());
  EXPECT_FALSE(s.agent("Walker").SetDestination({0, 0, 3}));
  EXPECT_TRUE(s.nav->FindPath({0, 0, 0}, {1, 0, 1}).empty());
  EXPECT_FALSE(s.nav->SamplePosition({0, 0, 0}, 5.0f).has_value());
  // The whole scene gives one warning, although the agent has no place on a mesh either.
  ASSERT_EQ(s.diagnostics.warnings.size(), 1u);
  // Nothing is checked after these steps; they show that the engine can run without a mesh.
  for (int i = 0; i < 5; ++i) s.engine->Step(kFrame);
}

TEST(NavigationWorld, EachSceneGetsItsOwnMeshAndAgents) {
  NavScene s({Floor(), Agent("Walker", {0, 0, 0})});
  // The yard covers 45 to 55 on both axes, far from the first floor's -10 to 10. An agent placed
  // there against the old mesh would be off it and cause a warning.
  s.Load({R"({"name": "Yard", "static": true, "transform": {"position": [50, -0.5, 50]},
              "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]})",
          Agent("Walker", {50, 0, 50})},
         1);
  EXPECT_TRUE(s.diagnostics.warnings.empty()) << "not measured against the previous scene's mesh";
  NavAgent& a = s.agent("Walker");
  EXPECT_TRUE(a.isOnNavMesh());
  // The first scene's Walker must be gone, or there would be two.
  EXPECT_EQ(s.nav->agentCount(), 1u);
  EXPECT_TRUE(a.SetDestination({53, 0, 53}));
  EXPECT_FALSE(s.nav->SamplePosition({0, 0, 0}, 1.0f).has_value());
}

TEST(NavigationWorld, AnAgentOfTheNextSceneStandsWhereThatSceneSetsIt) {
  // Where the next scene's agent stands, the previous scene had a pillar: placed on that
  // scene's mesh he would be pushed out beside it.
  NavScene s({Floor(), Wall("Pillar", {2, 1, 0}, {2, 2, 2})});
  // The pillar filled x from 1 to 3 and z from -1 to 1, with the new Walker's place at its very
  // centre. On the old mesh he would end up at least 1 unit away, far more than the 0.001 allowed.
  s.Load({Floor(), Agent("Walker", {2, 0, 0})}, 1);
  const glm::vec3 at = s.at("Walker");
  EXPECT_NEAR(at.x, 2.0f, 1e-3f);
  EXPECT_NEAR(at.z, 0.0f, 1e-3f);
  EXPECT_TRUE(s.agent("Walker").isOnNavMesh());
}

TEST(NavigationWorld, BuildTimeGoesToDiagnosticsNotTheGameLog) {
  NavScene s({Floor()});
  ASSERT_EQ(s.diagnostics.infos.size(), 1u);
  EXPECT_NE(s.diagnostics.infos[0].find("navigation mesh built in"), std::string::npos);
  // The time taken differs from run to run, so in the game log it would make two equal games look
  // different.
  EXPECT_TRUE(s.gameLog.lines().empty());
}

TEST(NavigationWorld, OnlyStaticSolidCollidersAreWalkable) {
  // Each box fails for one reason only: the first is solid but not static, the second static but a
  // trigger. If either counted, there would be a mesh.
  NavScene s({R"({"name": "Floor", "transform": {"position": [0, -0.5, 0]},
                  "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]})",
              R"({"name": "Volume", "static": true, "transform": {"position": [0, -0.5, 0]},
                  "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 1, 20]}]})"});
  EXPECT_FALSE(s.nav->hasNavMesh()) << "a moving floor and a trigger are not geometry";
}

TEST(NavigationWorld, PathQueriesForBots) {
  NavScene s({Floor(), Wall("Wall", {0, 1, 0}, {10, 2, 0.2f})});
  auto path = s.nav->FindPath({0, 0, -3}, {0, 0, 3});
  ASSERT_GE(path.size(), 3u);
  EXPECT_LT(Flat(path.back(), {0, 0, 3}), 1e-3f);
  auto p = s.nav->SamplePosition({1, 0.7f, 1}, 1.0f);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->y, 0.0f, 0.15f);
  // The wall is 0.2 thick, so from its middle a search of 0.05 cannot reach past its faces, 0.1
  // away.
  EXPECT_FALSE(s.nav->SamplePosition({0, 0.5f, 0}, 0.05f).has_value()) << "inside the wall";
}

TEST(NavigationWorld, SameSceneSameWalk) {
  // Every run builds a new engine, so nothing carries over. The three routes cross, which brings
  // avoidance into the comparison, and the positions must match bit for bit and not just nearly.
  auto run = [] {
    NavScene s({Floor(), Wall("Wall", {0, 1, 0}, {10, 2, 0.2f}), Agent("A", {0, 0, -3}),
                Agent("B", {1, 0, -3}), Agent("C", {-1, 0, 3})});
    s.agent("A").SetDestination({0, 0, 4});
    s.agent("B").SetDestination({-2, 0, 4});
    s.agent("C").SetDestination({1, 0, -4});
    for (int i = 0; i < 200; ++i) s.engine->Step(kFrame);
    return std::vector<glm::vec3>{s.at("A"), s.at("B"), s.at("C")};
  };
  EXPECT_EQ(run(), run());
}

TEST(NavigationWorld, SameLargeCrowdSameWalk) {
  // Flows passing between one another, past the size where steering gets cheaper: the same walk
  // each run, nobody walking through anybody, and no jam (nearly all through in 15 s).
  constexpr int kPerSide = 72, kCount = 2 * kPerSide;
  auto run = [](float* closest, int* through) {
    std::vector<std::string> objects = Flows(kPerSide);
    objects.insert(objects.begin(), Floor(40));
    NavScene s(objects);
    SendFlows(s, kPerSide);
    std::vector<glm::vec3> at(kCount);
    for (int frame = 0; frame < 900; ++frame) {
      s.engine->Step(kFrame);
      // There are 10296 pairs among 144 agents, so only every third frame is measured. At speed 2
      // an agent moves 0.1 between samples. The positions returned are those of the last sample,
      // frame 897.
      if (frame % 3) continue;
      for (int i = 0; i < kCount; ++i) at[i] = s.at("Walker" + std::to_string(i));
      for (int i = 0; i < kCount; ++i)
        for (int j = i + 1; j < kCount; ++j) *closest = std::min(*closest, Flat(at[i], at[j]));
    }
    // The comparison adds 1 for each agent that has arrived. The 900 frames are 15 s, and 24 units
    // at speed 2 take 12 s, which leaves about 3 s for stepping aside.
    for (int i = 0; i < kCount; ++i)
      *through += s.agent("Walker" + std::to_string(i)).remainingDistance() < 0.1f;
    return at;
  };
  float closest = 1e9f, again = 1e9f;
  int through = 0, throughAgain = 0;
  EXPECT_EQ(run(&closest, &through), run(&again, &throughAgain));
  EXPECT_GT(closest, 0.3f) << "agents of radius 0.3 never more than half inside one another";
  // In whole numbers this is 129 of the 144 agents.
  EXPECT_GE(through, kCount * 9 / 10);
}

}  // namespace
}  // namespace engine
