#include "engine/nav/nav_mesh.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/math/primitive_mesh.h"
#include "engine/nav/crowd.h"

namespace engine::nav {
namespace {

// Triangles of boxes, as the scene's colliders give them.
struct Geometry {
  std::vector<glm::vec3> tris;
  void Box(glm::vec3 centre, glm::vec3 size) {
    AppendTriangles(*FindPrimitiveMesh("cube"),
                    glm::scale(glm::translate(glm::mat4(1.0f), centre), size), tris);
  }
  // A floor 20 x 20 with its top at y = 0.
  void Floor(float size = 20.0f) { Box({0, -0.1f, 0}, {size, 0.2f, size}); }
};

float PathLength(glm::vec3 from, const std::vector<glm::vec3>& corners) {
  float len = 0.0f;
  for (const glm::vec3& c : corners) {
    len += glm::distance(from, c);
    from = c;
  }
  return len;
}

const glm::vec3 kExt(1.0f, 2.0f, 1.0f);

TEST(NavMesh, FloorIsWalkableAtItsTopSurface) {
  Geometry g;
  g.Floor();
  std::string error;
  auto mesh = NavMesh::Build(g.tris, BuildSettings{}, &error);
  ASSERT_TRUE(mesh) << error;
  EXPECT_GT(mesh->polygonCount(), 0);
  auto p = mesh->SamplePosition({2, 0.5f, 3}, 1.0f);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->y, 0.0f, 0.15f);
  EXPECT_NEAR(p->x, 2.0f, 1e-3f);
  // The agent radius (rounded up to whole cells) keeps the mesh off the floor's edge.
  EXPECT_FALSE(mesh->SamplePosition({9.95f, 0, 0}, 0.25f).has_value());
  EXPECT_TRUE(mesh->SamplePosition({9.3f, 0, 0}, 0.25f).has_value());
}

TEST(NavMesh, NothingWalkableBuildsNoMesh) {
  struct Case {
    const char* name;
    Geometry g;
  };
  std::vector<Case> cases(3);
  cases[0].name = "empty";
  cases[1].name = "only a wall";
  cases[1].g.Box({0, 1, 0}, {4, 2, 0.2f});
  cases[2].name = "a ceiling facing down";
  AppendTriangles(*FindPrimitiveMesh("plane"), glm::mat4(1.0f), cases[2].g.tris);
  for (std::size_t i = 0; i < cases[2].g.tris.size(); i += 3)
    std::swap(cases[2].g.tris[i + 1], cases[2].g.tris[i + 2]);
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(NavMesh::Build(c.g.tris, BuildSettings{}, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Geometry spanning more cells than the grid may have is refused before anything is allocated,
// also where the cell count overflows a 32-bit int (the sanitizer build aborts on the request).
TEST(NavMesh, GeometryTooWideForTheGridIsRefused) {
  const struct {
    const char* name;
    float halfWidth;  // [Units: world units] along x; 32 along z
  } cases[] = {{"just too wide", 1e4f}, {"int overflow", 1e9f}, {"float extreme", 1e30f}};
  for (const auto& c : cases) {
    Geometry g;
    g.Box({0, -0.1f, 0}, {2.0f * c.halfWidth, 0.2f, 32.0f});
    std::string error;
    EXPECT_FALSE(NavMesh::Build(g.tris, BuildSettings{}, &error)) << c.name;
    EXPECT_NE(error.find("too large an area"), std::string::npos) << c.name << ": " << error;
  }
}

TEST(NavMesh, PathGoesAroundAWall) {
  Geometry g;
  g.Floor();
  g.Box({0, 1, 0}, {10, 2, 0.2f});  // from x = -5 to 5 across the way
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  bool complete = false;
  const glm::vec3 from(0, 0, -3), to(0, 0, 3);
  auto path = mesh->FindPath(from, to, kExt, &complete);
  ASSERT_GE(path.size(), 3u);
  EXPECT_TRUE(complete);
  EXPECT_NEAR(path.back().x, 0.0f, 1e-3f);
  EXPECT_NEAR(path.back().z, 3.0f, 1e-3f);
  // Around an end of the wall: at least 2 * sqrt(5^2 + 3^2).
  EXPECT_GT(PathLength(from, path), 11.6f);
}

TEST(NavMesh, UnreachableTargetGivesThePathToTheNearestReachablePoint) {
  Geometry g;
  g.Floor();
  g.Box({0, 1.5f, 15}, {6, 3, 6});  // a block beyond the floor's edge, too high to climb
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  bool complete = true;
  auto path = mesh->FindPath({0, 0, 0}, {0, 3, 15}, kExt, &complete);
  ASSERT_FALSE(path.empty());
  EXPECT_FALSE(complete);
  EXPECT_NEAR(path.back().z, 9.7f, 0.3f);  // the floor's far edge, less the agent radius
}

TEST(NavMesh, BuildIsDeterministic) {
  Geometry g;
  g.Floor();
  for (int i = 0; i < 6; ++i)
    g.Box({-6.0f + 2.5f * static_cast<float>(i), 1, 0.5f * static_cast<float>(i)}, {1.5f, 2, 0.2f});
  auto a = NavMesh::Build(g.tris, BuildSettings{});
  auto b = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->polygonCount(), b->polygonCount());
  auto pa = a->FindPath({-8, 0, -8}, {8, 0, 8}, kExt);
  auto pb = b->FindPath({-8, 0, -8}, {8, 0, 8}, kExt);
  ASSERT_EQ(pa.size(), pb.size());
  for (std::size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]);
}

// Crowd: steps at 60 frames a second until every agent is near its target or time runs out.
struct Walk {
  float seconds = 0.0f;
  float closest = 1e9f;  // nearest approach of agent 0 and agent 1
};

Walk RunCrowd(Crowd& crowd, const std::vector<int>& agents, const std::vector<glm::vec3>& targets,
              float limit) {
  Walk w;
  for (int frame = 0; frame < static_cast<int>(limit * 60.0f); ++frame) {
    crowd.Update(1.0f / 60.0f);
    w.seconds += 1.0f / 60.0f;
    if (agents.size() >= 2)
      w.closest = std::min(w.closest, glm::distance(crowd.State(agents[0]).position,
                                                    crowd.State(agents[1]).position));
    bool all = true;
    for (std::size_t i = 0; i < agents.size(); ++i) {
      const AgentState s = crowd.State(agents[i]);
      if (glm::distance(s.position, targets[i]) > 0.25f || glm::length(s.velocity) > 0.05f)
        all = false;
    }
    if (all) break;
  }
  return w;
}

TEST(Crowd, AgentWalksAroundAWallToItsTarget) {
  Geometry g;
  g.Floor();
  g.Box({0, 1, 0}, {10, 2, 0.2f});
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  Crowd crowd(*mesh, 4);
  const int a = crowd.Add({0, 0, -3}, AgentParams{0.3f, 1.8f, 3.5f, 8.0f}, kExt);
  ASSERT_GE(a, 0);
  ASSERT_TRUE(crowd.SetTarget(a, {0, 0, 3}, kExt));
  const Walk w = RunCrowd(crowd, {a}, {{0, 0, 3}}, 15.0f);
  const AgentState s = crowd.State(a);
  EXPECT_LT(glm::distance(s.position, glm::vec3(0, 0, 3)), 0.25f);
  EXPECT_GT(w.seconds, 11.6f / 3.5f) << "it cannot have gone through the wall";
  EXPECT_LT(w.seconds, 10.0f);
}

// With no one near, an agent walking at full speed keeps exactly to the desired velocity its
// path asks for next, as far as its acceleration follows: on open floor, between a corridor's
// walls, and with a bystander standing beyond its look-around. Two agents meeting still step
// aside (the corridor tests below).
TEST(Crowd, AnAgentWithNoOneNearWalksItsDesiredVelocity) {
  struct Case {
    const char* what;
    bool corridor;
    bool bystander;  // someone standing 4 units beside its line
  } const cases[] = {
      {"alone on open floor", false, false},
      {"alone in a corridor", true, false},
      {"a bystander far aside", false, true},
  };
  for (const Case& c : cases) {
    Geometry g;
    g.Floor();
    if (c.corridor) {
      g.Box({0, 1, 1.2f}, {16, 2, 0.2f});
      g.Box({0, 1, -1.2f}, {16, 2, 0.2f});
    }
    auto mesh = NavMesh::Build(g.tris, BuildSettings{});
    ASSERT_TRUE(mesh);
    Crowd crowd(*mesh, 4);
    const float speed = 3.0f, acceleration = 8.0f;
    const AgentParams params{0.4f, 1.8f, speed, acceleration};
    const int a = crowd.Add({-6, 0, 0}, params, kExt);
    ASSERT_GE(a, 0);
    if (c.bystander) {
      const int b = crowd.Add({0, 0, 4}, params, kExt);
      ASSERT_GE(b, 0);
      crowd.Hold(b);
    }
    const glm::vec3 target(6, 0, 0.5f);
    ASSERT_TRUE(crowd.SetTarget(a, target, kExt));
    int cruising = 0;
    AgentState before;
    for (int frame = 0; frame < 360; ++frame) {
      crowd.Update(1.0f / 60.0f);
      const AgentState s = crowd.State(a);
      const bool steady = before.velocity == before.desiredVelocity &&
                          glm::length(before.velocity) > 0.999f * speed &&
                          glm::length(s.desiredVelocity) > 0.999f * speed &&
                          glm::distance(s.desiredVelocity, before.velocity) < acceleration / 60.0f;
      before = s;
      if (!steady) continue;
      ++cruising;
      EXPECT_EQ(s.velocity, s.desiredVelocity) << c.what << ", frame " << frame;
    }
    EXPECT_GT(cruising, 100) << c.what;
    EXPECT_LT(glm::distance(crowd.State(a).position, target), 0.25f) << c.what;
  }
}

TEST(Crowd, TwoAgentsPassInACorridor) {
  Geometry g;
  g.Floor();
  g.Box({0, 1, 1.2f}, {16, 2, 0.2f});  // corridor walls along X, 2.2 apart
  g.Box({0, 1, -1.2f}, {16, 2, 0.2f});
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  Crowd crowd(*mesh, 4);
  const AgentParams p{0.4f, 1.8f, 3.0f, 8.0f};
  const glm::vec3 west(-6, 0, 0), east(6, 0, 0);
  const int a = crowd.Add(west, p, kExt);
  const int b = crowd.Add(east, p, kExt);
  ASSERT_TRUE(a >= 0 && b >= 0);
  crowd.SetTarget(a, east, kExt);
  crowd.SetTarget(b, west, kExt);
  const Walk w = RunCrowd(crowd, {a, b}, {east, west}, 20.0f);
  EXPECT_LT(glm::distance(crowd.State(a).position, east), 0.25f);
  EXPECT_LT(glm::distance(crowd.State(b).position, west), 0.25f);
  EXPECT_GT(w.closest, 0.6f) << "they kept apart while passing";
}

// Someone standing a long while (whose updates change nothing while no one is near) is still
// there for a walker heading straight at him: the walker steps around and neither is pushed
// through the other; and he still walks off when sent.
TEST(Crowd, AWalkerMeetsSomeoneStandingStill) {
  Geometry g;
  g.Floor();
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  Crowd crowd(*mesh, 4);
  const AgentParams p{0.4f, 1.8f, 3.0f, 8.0f};
  const int stander = crowd.Add({0, 0, 0}, p, kExt);
  const int walker = crowd.Add({-8, 0, 0.1f}, p, kExt);
  ASSERT_TRUE(stander >= 0 && walker >= 0);
  crowd.Hold(stander);
  crowd.Hold(walker);
  for (int frame = 0; frame < 60; ++frame) crowd.Update(1.0f / 60.0f);
  const glm::vec3 stood = crowd.State(stander).position;
  ASSERT_TRUE(crowd.SetTarget(walker, {8, 0, 0.1f}, kExt));
  const Walk w = RunCrowd(crowd, {walker, stander}, {{8, 0, 0.1f}, stood}, 15.0f);
  EXPECT_LT(glm::distance(crowd.State(walker).position, glm::vec3(8, 0, 0.1f)), 0.25f);
  EXPECT_GT(w.closest, 0.6f) << "they kept apart";
  ASSERT_TRUE(crowd.SetTarget(stander, {0, 0, 5}, kExt));
  RunCrowd(crowd, {stander}, {{0, 0, 5}}, 5.0f);
  EXPECT_LT(glm::distance(crowd.State(stander).position, glm::vec3(0, 0, 5)), 0.25f);
}

TEST(Crowd, AgentOffTheMeshIsNotAdded) {
  Geometry g;
  g.Floor();
  auto mesh = NavMesh::Build(g.tris, BuildSettings{});
  ASSERT_TRUE(mesh);
  Crowd crowd(*mesh, 2);
  EXPECT_EQ(crowd.Add({30, 0, 0}, AgentParams{}, kExt), -1);
  EXPECT_EQ(crowd.Add({0, 5, 0}, AgentParams{}, kExt), -1);
  EXPECT_EQ(crowd.count(), 0);
}

}  // namespace
}  // namespace engine::nav
