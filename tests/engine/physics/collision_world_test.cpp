#include "engine/physics/internal/collision_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine::physics {
namespace {

BodyDesc Box(glm::vec3 pos, glm::vec3 half, uint64_t order, bool trigger = false,
             Motion motion = Motion::Static) {
  BodyDesc d;
  d.shape.kind = ShapeKind::Box;
  d.shape.halfExtents = half;
  d.position = pos;
  d.trigger = trigger;
  d.motion = motion;
  d.order = order;
  d.user = static_cast<uint32_t>(order);
  return d;
}

std::string Describe(const std::vector<ContactEvent>& events) {
  std::string s;
  for (const ContactEvent& e : events) {
    if (!s.empty()) s += " ";
    s += e.kind == EventKind::TriggerEnter  ? "enter"
         : e.kind == EventKind::TriggerExit ? "exit"
                                            : "contact";
    s += ":" + std::to_string(e.userA) + "-" + std::to_string(e.userB);
  }
  return s;
}

// A trigger volume at the origin and a kinematic box that each case moves about.
struct TriggerScene {
  CollisionWorld world;
  BodyId volume, mover;
  TriggerScene() {
    volume = world.Add(Box({0, 0, 0}, {1, 1, 1}, 1, true));
    mover = world.Add(Box({5, 0, 0}, {0.25f, 0.25f, 0.25f}, 2, false, Motion::Kinematic));
  }
  std::string Step() {
    std::vector<ContactEvent> events;
    world.Step(events);
    return Describe(events);
  }
};

enum class Op {
  MoveIn,
  Stay,
  MoveOut,
  Remove,
  ReAddInside,
  ReplaceInside,
  IgnoreLayers,
  AllowLayers
};

struct TriggerCase {
  const char* name;
  std::vector<std::pair<Op, const char*>> steps;  // action, then the events of the next step
};

void Apply(TriggerScene& s, Op op) {
  switch (op) {
    case Op::MoveIn:
      s.world.SetPose(s.mover, {0.5f, 0, 0}, {1, 0, 0, 0});
      break;
    case Op::Stay:
      break;
    case Op::MoveOut:
      s.world.SetPose(s.mover, {5, 0, 0}, {1, 0, 0, 0});
      break;
    case Op::Remove:
      s.world.Remove(s.mover);
      break;
    case Op::ReAddInside:
      s.mover = s.world.Add(Box({0.5f, 0, 0}, {0.25f, 0.25f, 0.25f}, 2, false, Motion::Kinematic));
      break;
    case Op::ReplaceInside:  // taken out and put back in one step (its slot used again)
      s.world.Remove(s.mover);
      s.mover = s.world.Add(Box({0.5f, 0, 0}, {0.25f, 0.25f, 0.25f}, 2, false, Motion::Kinematic));
      break;
    case Op::IgnoreLayers:
      s.world.layers().SetIgnore(0, 0, true);
      break;
    case Op::AllowLayers:
      s.world.layers().SetIgnore(0, 0, false);
      break;
  }
}

class TriggerEvents : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerEvents, FollowTheOverlapsFromStepToStep) {
  TriggerScene scene;
  EXPECT_EQ(scene.Step(), "");
  int i = 0;
  for (const auto& [op, expected] : GetParam().steps) {
    Apply(scene, op);
    EXPECT_EQ(scene.Step(), expected) << "after action " << i;
    ++i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerEvents,
    ::testing::Values(
        TriggerCase{"MoveIn", {{Op::MoveIn, "enter:1-2"}}},
        TriggerCase{"Stay", {{Op::MoveIn, "enter:1-2"}, {Op::Stay, ""}, {Op::Stay, ""}}},
        TriggerCase{"MoveOut", {{Op::MoveIn, "enter:1-2"}, {Op::MoveOut, "exit:1-2"}}},
        TriggerCase{"RemovedInsideEndsSilently",
                    {{Op::MoveIn, "enter:1-2"}, {Op::Remove, ""}, {Op::Stay, ""}}},
        TriggerCase{"AddedInsideEntersOnNextStep",
                    {{Op::MoveIn, "enter:1-2"}, {Op::Remove, ""}, {Op::ReAddInside, "enter:1-2"}}},
        TriggerCase{"ReplacedInsideEntersOnce",
                    {{Op::MoveIn, "enter:1-2"}, {Op::ReplaceInside, "enter:1-2"}, {Op::Stay, ""}}},
        TriggerCase{"IgnoredLayersNeverMeet",
                    {{Op::IgnoreLayers, ""}, {Op::MoveIn, ""}, {Op::MoveOut, ""}}},
        TriggerCase{
            "IgnoringLayersWhileInsideEndsSilently",
            {{Op::MoveIn, "enter:1-2"}, {Op::IgnoreLayers, ""}, {Op::AllowLayers, "enter:1-2"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CollisionWorld, TwoStaticSolidsNeverMeetButStaticTriggersDo) {
  CollisionWorld world;
  world.Add(Box({0, 0, 0}, {1, 1, 1}, 1));
  world.Add(Box({0.5f, 0, 0}, {1, 1, 1}, 2));
  world.Add(Box({0, 0.5f, 0}, {1, 1, 1}, 3, true));
  std::vector<ContactEvent> events;
  world.Step(events);
  EXPECT_EQ(Describe(events), "enter:1-3 enter:2-3");
}

TEST(CollisionWorld, BodiesOfOneOwnerNeverMeet) {
  CollisionWorld world;
  BodyDesc a = Box({0, 0, 0}, {1, 1, 1}, 1, true);
  BodyDesc b = Box({0, 0, 0}, {1, 1, 1}, 2, false, Motion::Kinematic);
  a.owner = b.owner = 7;
  world.Add(a);
  world.Add(b);
  std::vector<ContactEvent> events;
  world.Step(events);
  EXPECT_TRUE(events.empty());
}

TEST(CollisionWorld, ContactOfAKinematicBodyWithASolidIsReportedOnce) {
  CollisionWorld world;
  world.Add(Box({0, 0, 0}, {1, 1, 1}, 1));
  BodyId k = world.Add(Box({3, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, false, Motion::Kinematic));
  std::vector<ContactEvent> events;
  world.Step(events);
  world.SetPose(k, {1.4f, 0, 0}, {1, 0, 0, 0});
  world.Step(events);
  world.SetPose(k, {1.3f, 0, 0}, {1, 0, 0, 0});
  world.Step(events);
  ASSERT_EQ(Describe(events), "contact:1-2");
  EXPECT_LT(events[0].normal.x, -0.9f) << "the normal points from the second body toward the first";
}

// A character's capsule against a box and against another character: each first overlap reports
// the contact of that step (the normal from the second body toward the first, the deepest point
// of the second inside the first), also after the pair kept overlapping, parted and met again.
TEST(CollisionWorld, EachFirstContactOfACharacterCarriesThatStepsContact) {
  CollisionWorld world;
  world.Add(Box({0, 0, 0}, {1, 1, 1}, 1));
  BodyDesc capsule;
  capsule.shape.kind = ShapeKind::Capsule;
  capsule.shape.radius = 0.5f;
  capsule.shape.height = 2.0f;
  capsule.motion = Motion::Character;
  capsule.position = {5, 0, 0};
  capsule.order = capsule.user = 2;
  const BodyId c = world.Add(capsule);
  capsule.position = {5, 0, 5};
  capsule.order = capsule.user = 3;
  const BodyId other = world.Add(capsule);
  struct Case {
    glm::vec3 at;  // where c is put before the step
    const char* events;
    glm::vec3 point, normal;  // of the event with the box, if any
  } cases[] = {
      {{5, 0, 0}, "", {}, {}},
      {{1.3f, 0, 0}, "contact:1-2", {0.8f, 0, 0}, {-1, 0, 0}},
      {{1.2f, 0, 0.1f}, "", {}, {}},  // still overlapping: nothing new
      {{3, 0, 0}, "", {}, {}},
      {{1.1f, 0, 0.2f}, "contact:1-2", {0.6f, 0, 0.2f}, {-1, 0, 0}},
      {{5, 0, 4.2f}, "contact:2-3", {}, {}},  // the other character, met from -z
  };
  std::vector<ContactEvent> events;
  world.Step(events);
  for (const Case& k : cases) {
    events.clear();
    world.SetPose(c, k.at, {1, 0, 0, 0});
    world.Step(events);
    ASSERT_EQ(Describe(events), k.events) << k.at.x << ", " << k.at.z;
    if (events.empty()) continue;
    if (events[0].userA == 1) {
      EXPECT_NEAR(glm::distance(events[0].point, k.point), 0.0f, 1e-5f) << k.at.x;
      EXPECT_NEAR(glm::distance(events[0].normal, k.normal), 0.0f, 1e-5f) << k.at.x;
    } else {
      EXPECT_NEAR(events[0].normal.z, -1.0f, 1e-5f) << "from the later capsule toward the earlier";
      EXPECT_NEAR(events[0].point.z, 4.5f, 1e-5f) << "on the earlier capsule's surface";
    }
  }
  EXPECT_TRUE(world.IsValid(other));
}

TEST(CollisionWorld, EventsComeExitsFirstThenInCreationOrder) {
  CollisionWorld world;
  world.Add(Box({0, 0, 0}, {1, 1, 1}, 10, true));
  world.Add(Box({10, 0, 0}, {1, 1, 1}, 5, true));
  BodyId m = world.Add(Box({0, 0, 0}, {0.2f, 0.2f, 0.2f}, 20, false, Motion::Kinematic));
  BodyId n = world.Add(Box({20, 0, 0}, {0.2f, 0.2f, 0.2f}, 1, false, Motion::Kinematic));
  std::vector<ContactEvent> events;
  world.Step(events);
  EXPECT_EQ(Describe(events), "enter:10-20");
  events.clear();
  world.SetPose(m, {10, 0, 0}, {1, 0, 0, 0});
  world.SetPose(n, {0, 0, 0}, {1, 0, 0, 0});
  world.Step(events);
  EXPECT_EQ(Describe(events), "exit:10-20 enter:1-10 enter:5-20");
}

// Boxes whose axes line up with the world's and spheres are tested without Bullet's contact
// machinery; the answers must match Bullet's for the same shapes as convex hulls.
TEST(CollisionWorld, SimplePairsAgreeWithTheGeneralTest) {
  auto overlaps = [](const BodyDesc& a, const BodyDesc& b) {
    CollisionWorld world;
    world.Add(a);
    world.Add(b);
    std::vector<ContactEvent> events;
    world.Step(events);
    return !events.empty();
  };
  auto hullOf = [](BodyDesc box) {
    box.shape.kind = ShapeKind::ConvexHull;
    box.shape.mesh = FindPrimitiveMesh("cube");
    box.shape.meshScale = box.shape.halfExtents * 2.0f;
    return box;
  };
  const glm::quat quarter = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  const glm::quat tilted = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1, 1, 0)));
  int compared = 0;
  for (float x = -1.6f; x <= 1.6f; x += 0.23f) {
    for (float y = -1.1f; y <= 1.1f; y += 0.37f) {
      // Two aligned boxes, one turned a quarter about Y.
      BodyDesc a = Box({0, 0, 0}, {0.5f, 0.3f, 0.8f}, 1, true);
      a.rotation = quarter;
      const BodyDesc b = Box({x, y, 0.4f}, {0.4f, 0.4f, 0.2f}, 2, false, Motion::Kinematic);
      const glm::vec3 reach(0.8f + 0.4f, 0.3f + 0.4f, 0.5f + 0.2f);
      const glm::vec3 gap = glm::abs(reach - glm::abs(glm::vec3(x, y, 0.4f)));
      if (std::min({gap.x, gap.y, gap.z}) > 0.02f) {
        EXPECT_EQ(overlaps(a, b), overlaps(hullOf(a), b)) << "boxes at " << x << ", " << y;
        ++compared;
      }
      // A sphere against a tilted box.
      BodyDesc t = Box({0, 0, 0}, {0.6f, 0.3f, 0.4f}, 1, true);
      t.rotation = tilted;
      BodyDesc s;
      s.shape.kind = ShapeKind::Sphere;
      s.shape.radius = 0.35f;
      s.position = {x, y, 0.1f};
      s.order = 2;
      s.motion = Motion::Kinematic;
      const glm::vec3 local = glm::conjugate(tilted) * s.position;
      const glm::vec3 h = t.shape.halfExtents;
      const glm::vec3 outside = glm::max(glm::abs(local) - h, glm::vec3(0.0f));
      const float inside =
          std::min({h.x - std::abs(local.x), h.y - std::abs(local.y), h.z - std::abs(local.z)});
      const float distance = glm::length(outside) > 0.0f ? glm::length(outside) : -inside;
      if (std::abs(distance - s.shape.radius) > 0.02f) {
        EXPECT_EQ(overlaps(t, s), overlaps(hullOf(t), s)) << "sphere at " << x << ", " << y;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 150);
}

// A crowd of bodies of every kind, some spanning many cells of the search grid and some turned,
// moved about in rounds, two at a time into each other, and some removed: after each step the
// events and the pairs tracked are those that testing every two bodies on their own gives. In
// the second case most bodies are static solids and most of the moves are theirs.
struct CrowdCase {
  const char* name;
  bool mostlyStatic;
  int movesPerRound;
};

class CrowdPairs : public ::testing::TestWithParam<CrowdCase> {};

TEST_P(CrowdPairs, AreThoseOfEveryTwoBodiesTestedAlone) {
  const CrowdCase& crowd = GetParam();
  uint32_t seed = 99;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  std::vector<BodyDesc> descs;
  descs.push_back(Box({0, -0.5f, 0}, {30, 0.5f, 30}, 1));                    // a floor
  descs.push_back(Box({0, 1, 3}, {25, 1, 0.1f}, 2));                         // a long wall
  descs.push_back(Box({0, 1, -3}, {25, 1, 0.5f}, 3, true, Motion::Static));  // a long volume
  for (uint64_t order = 4; order <= 90; ++order) {
    const int kind = crowd.mostlyStatic && order % 3 != 0 ? 0 : static_cast<int>(order % 6);
    BodyDesc d = Box({next(-12, 12), next(0, 2), next(-12, 12)},
                     {next(0.2f, 1.5f), next(0.2f, 1), next(0.2f, 1.5f)}, order, kind == 1,
                     kind >= 3   ? Motion::Kinematic
                     : kind == 2 ? Motion::Character
                                 : Motion::Static);
    if (kind == 4) d.rotation = glm::angleAxis(next(0, 3), glm::normalize(glm::vec3(1, 2, 0.5f)));
    if (kind == 5) {
      d.shape.kind = order % 4 == 1 ? ShapeKind::Sphere : ShapeKind::Capsule;
      d.shape.radius = next(0.2f, 0.8f);
      d.shape.height = d.shape.radius * 2 + next(0, 1.5f);
    }
    descs.push_back(d);
  }
  CollisionWorld world;
  std::vector<BodyId> ids;
  for (const BodyDesc& d : descs) ids.push_back(world.Add(d));
  // Two bodies alone in a world of their own: do they meet?
  CollisionWorld alone;
  auto meet = [&alone](const BodyDesc& a, const BodyDesc& b) {
    const BodyId x = alone.Add(a), y = alone.Add(b);
    std::vector<ContactEvent> events;
    alone.Step(events);
    alone.Remove(x);
    alone.Remove(y);
    return !events.empty();
  };
  using Pairs = std::vector<std::pair<uint64_t, uint64_t>>;  // (order, order), a trigger pair
  auto expected = [&](Pairs& now) {
    now.clear();
    for (std::size_t i = 0; i < descs.size(); ++i)
      for (std::size_t j = i + 1; j < descs.size(); ++j)
        if (ids[i] && ids[j] && meet(descs[i], descs[j]))
          now.emplace_back(std::min(descs[i].order, descs[j].order),
                           std::max(descs[i].order, descs[j].order));
    std::sort(now.begin(), now.end());
  };
  auto isTrigger = [&descs](uint64_t order) {
    for (const BodyDesc& d : descs)
      if (d.order == order) return d.trigger;
    return false;
  };
  Pairs before, now;
  for (int round = 0; round < 5; ++round) {
    if (round > 0) {
      for (int k = 0; k < crowd.movesPerRound; ++k) {
        const auto i = static_cast<std::size_t>(next(3, static_cast<float>(descs.size()) - 0.01f));
        descs[i].position = {next(-12, 12), next(0, 2), next(-12, 12)};
        world.SetPose(ids[i], descs[i].position, descs[i].rotation);
      }
      // Two moved into each other in the same step.
      const std::size_t a = 4 + static_cast<std::size_t>(round),
                        b = 40 + static_cast<std::size_t>(round);
      descs[a].position = descs[b].position = {next(-5, 5), 1, next(-5, 5)};
      world.SetPose(ids[a], descs[a].position, descs[a].rotation);
      world.SetPose(ids[b], descs[b].position, descs[b].rotation);
      const std::size_t gone = 10 + 7 * static_cast<std::size_t>(round);
      world.Remove(ids[gone]);
      ids[gone] = {};
    }
    std::vector<ContactEvent> events;
    world.Step(events);
    expected(now);
    // Pairs with a removed body ended silently.
    std::erase_if(before, [&](const auto& p) {
      for (std::size_t i = 0; i < descs.size(); ++i)
        if (!ids[i] && (descs[i].order == p.first || descs[i].order == p.second)) return true;
      return false;
    });
    std::vector<std::string> want, got;
    for (const auto& p : before)
      if (isTrigger(p.first) || isTrigger(p.second))
        if (!std::binary_search(now.begin(), now.end(), p))
          want.push_back("exit:" + std::to_string(p.first) + "-" + std::to_string(p.second));
    for (const auto& p : now)
      if (!std::binary_search(before.begin(), before.end(), p))
        want.push_back((isTrigger(p.first) || isTrigger(p.second) ? "enter:" : "contact:") +
                       std::to_string(p.first) + "-" + std::to_string(p.second));
    for (const ContactEvent& e : events) got.push_back(Describe({e}));
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "round " << round;
    EXPECT_EQ(world.trackedPairCount(), now.size()) << "round " << round;
    EXPECT_GT(now.size(), 12u) << "round " << round << ": the scene is meant to be crowded";
    before = now;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CrowdPairs,
                         ::testing::Values(CrowdCase{"EveryKind", false, 25},
                                           CrowdCase{"MostlyStaticSolids", true, 60}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(CollisionWorld, RotatedBoxesOverlapByShapeNotByBounds) {
  CollisionWorld world;
  world.Add(Box({0, 0, 0}, {1, 1, 1}, 1, true));
  // A thin bar rotated 45 degrees: its bounds reach the volume, its shape does not.
  BodyDesc bar = Box({2.2f, 2.2f, 0}, {1.2f, 0.05f, 0.05f}, 2, false, Motion::Kinematic);
  bar.rotation = glm::angleAxis(glm::radians(-45.0f), glm::vec3(0, 0, 1));
  world.Add(bar);
  std::vector<ContactEvent> events;
  world.Step(events);
  EXPECT_TRUE(events.empty());
}

TEST(CollisionWorld, UnbuildableShapesGiveNoBody) {
  CollisionWorld world;
  EXPECT_FALSE(world.Add(Box({0, 0, 0}, {0, 1, 1}, 1)));
  EXPECT_FALSE(world.Add(Box({0, 0, 0}, {1, -0.0f, 1}, 2)));
  BodyDesc mesh;
  mesh.shape.kind = ShapeKind::TriangleMesh;
  EXPECT_FALSE(world.Add(mesh));
  mesh.shape.mesh = std::make_shared<MeshData>();
  EXPECT_FALSE(world.Add(mesh));
  auto bad = std::make_shared<MeshData>();
  bad->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  bad->indices = {0, 1, 5};
  mesh.shape.mesh = bad;
  EXPECT_FALSE(world.Add(mesh));
  EXPECT_EQ(world.bodyCount(), 0u);
}

// Rays: a trigger in front of a solid wall, on layers 0 and 3.
struct RayCase {
  const char* name;
  uint32_t mask;
  bool hitTriggers;
  float maxDistance;
  int expectedUser;  // 0: no hit
  float expectedDistance;
};

class RayFirstHit : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayFirstHit, HonoursTriggersMasksAndLength) {
  CollisionWorld world;
  BodyDesc trigger = Box({0, 0, 3}, {1, 1, 0.5f}, 1, true);
  BodyDesc wall = Box({0, 0, 6}, {2, 2, 0.05f}, 2);
  wall.layer = 3;
  world.Add(trigger);
  world.Add(wall);
  const RayCase& c = GetParam();
  QueryFilter f;
  f.layerMask = c.mask;
  f.hitTriggers = c.hitTriggers;
  auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, f);
  if (c.expectedUser == 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->user, static_cast<uint32_t>(c.expectedUser));
  EXPECT_NEAR(hit->distance, c.expectedDistance, 1e-3f);
  EXPECT_NEAR(hit->point.z, c.expectedDistance, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RayFirstHit,
                         ::testing::Values(RayCase{"TriggerFirst", ~0u, true, 100, 1, 2.5f},
                                           RayCase{"TriggersSkipped", ~0u, false, 100, 2, 5.95f},
                                           RayCase{"WallLayerMasked", 1u, false, 100, 0, 0},
                                           RayCase{"OnlyWallLayer", 1u << 3, true, 100, 2, 5.95f},
                                           RayCase{"TooShort", ~0u, false, 5.9f, 0, 0},
                                           RayCase{"Unlimited", ~0u, false,
                                                   std::numeric_limits<float>::infinity(), 2,
                                                   5.95f}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Two boxes with their near faces in one plane, the ray meeting both at the same distance: the
// earlier made is the hit, whichever was added first and however the bodies have moved since.
TEST(CollisionWorld, RaycastMeetingTwoBodiesEquallyNearGivesTheEarlierMade) {
  for (const bool laterAddedFirst : {false, true}) {
    CollisionWorld world;
    const BodyDesc early = Box({0, 0, 5.5f}, {1, 2, 0.5f}, 1);
    const BodyDesc late = Box({0, 0, 6}, {1, 2, 1}, 2, false, Motion::Kinematic);
    const BodyId second = laterAddedFirst ? world.Add(late) : BodyId{};
    world.Add(early);
    const BodyId moving = laterAddedFirst ? second : world.Add(late);
    for (int step = 0; step < 40; ++step) {  // the later one wanders and comes back
      const float x = 3.0f * std::sin(0.3f * static_cast<float>(step));
      world.SetPose(moving, {x, 0, 6}, {1, 0, 0, 0});
      std::vector<ContactEvent> events;
      world.Step(events);
    }
    world.SetPose(moving, {0, 0, 6}, {1, 0, 0, 0});
    const auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, QueryFilter{});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->user, 1u) << "later added first: " << laterAddedFirst;
    EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
  }
}

TEST(CollisionWorld, RaycastAllGivesEachBodyOnceNearestFirst) {
  CollisionWorld world;
  auto cube = FindPrimitiveMesh("cube");
  BodyDesc mesh;
  mesh.shape.kind = ShapeKind::TriangleMesh;
  mesh.shape.mesh = cube;
  mesh.shape.meshScale = {2, 2, 2};
  mesh.position = {0, 0, 8};
  mesh.order = mesh.user = 3;
  world.Add(mesh);
  world.Add(Box({0, 0, 3}, {1, 1, 0.5f}, 1, true));
  auto hits = world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, QueryFilter{});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].user, 1u);
  EXPECT_EQ(hits[1].user, 3u);
  EXPECT_NEAR(hits[1].distance, 7.0f, 1e-3f);
}

TEST(CollisionWorld, QueriesSeeABodyWhereItWasJustPut) {
  CollisionWorld world;
  const BodyId wall = world.Add(Box({0, 0, 30}, {2, 2, 0.1f}, 1));
  std::vector<ContactEvent> events;
  world.Step(events);
  world.SetPose(wall, {0, 0, 3}, {1, 0, 0, 0});  // no step in between
  auto ray = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, QueryFilter{});
  ASSERT_TRUE(ray.has_value());
  EXPECT_NEAR(ray->distance, 2.9f, 1e-3f);
  auto sweep = world.SweepCapsule(0.5f, 2.0f, {0, 0, 0}, {0, 0, 10}, QueryFilter{});
  ASSERT_TRUE(sweep.has_value());
  EXPECT_NEAR(sweep->distance, 2.4f, 2e-3f);
  EXPECT_EQ(world.OverlapCapsule(0.5f, 2.0f, {0, 0, 3.2f}, QueryFilter{}).size(), 1u);

  // A turned body moved keeps its turn; turned again it takes the new one.
  const glm::quat quarter = glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0));
  const BodyId beam = world.Add(Box({0, 0, 20}, {2, 2, 0.1f}, 2));
  world.SetPose(wall, {0, 0, 30}, {1, 0, 0, 0});
  // A sweep across at `crossZ` meets the beam's turned end only where its box reaches there too
  // (the box of a body moved without turning is kept from the turn it has); below zero: no hit.
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    float sweepDistance;
    float crossZ, crossDistance;
  } poses[] = {
      {{0, 0, 5}, quarter, 2.5f, 6.5f, 4.4f},
      {{0, 0, 6}, quarter, 3.5f, 7.5f, 4.4f},
      {{0, 0, 6}, {1, 0, 0, 0}, 5.4f, 7.5f, -1.0f},
  };
  for (const Pose& p : poses) {
    world.SetPose(beam, p.position, p.rotation);
    sweep = world.SweepCapsule(0.5f, 2.0f, {0, 0, 0}, {0, 0, 10}, QueryFilter{});
    ASSERT_TRUE(sweep.has_value());
    EXPECT_NEAR(sweep->distance, p.sweepDistance, 2e-3f) << p.position.z;
    const auto cross =
        world.SweepCapsule(0.5f, 2.0f, {-5, 0, p.crossZ}, {5, 0, p.crossZ}, QueryFilter{});
    EXPECT_EQ(cross.has_value(), p.crossDistance >= 0.0f) << p.position.z;
    if (cross && p.crossDistance >= 0.0f) {
      EXPECT_NEAR(cross->distance, p.crossDistance, 2e-3f) << p.position.z;
    }
  }
}

TEST(CollisionWorld, CapsuleSweepStopsAtAThinWall) {
  CollisionWorld world;
  world.Add(Box({0, 1, 5}, {2, 2, 0.05f}, 1));
  QueryFilter f;
  auto hit = world.SweepCapsule(0.5f, 2.0f, {0, 1, 0}, {0, 1, 100}, f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.45f, 2e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  auto pens = world.OverlapCapsule(0.5f, 2.0f, {0, 1, 4.7f}, f);
  ASSERT_EQ(pens.size(), 1u);
  EXPECT_NEAR(pens[0].depth, 0.25f, 2e-3f);
  EXPECT_NEAR(pens[0].normal.z, -1.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

// Sweeps and overlaps over bodies gathered near the capsule find what a broadphase search finds,
// also when they reach out of the gathered box.
TEST(CollisionWorld, GatheredBodiesAnswerLikeTheBroadphase) {
  CollisionWorld world;
  world.Add(Box({0, -0.5f, 0}, {20, 0.5f, 20}, 1));  // floor
  world.Add(Box({0, 1, 1.2f}, {2, 1, 0.1f}, 2));     // wall just ahead
  world.Add(Box({0, 1, 8}, {2, 1, 0.1f}, 3));        // wall far ahead, outside the gathered box
  BodyDesc mesh;
  mesh.shape.kind = ShapeKind::TriangleMesh;
  mesh.shape.mesh = FindPrimitiveMesh("cube");
  mesh.position = {1.2f, 1, 0};
  mesh.order = mesh.user = 4;
  world.Add(mesh);  // left to Bullet
  const QueryFilter filter;
  NearBodies near;
  world.GatherNear({-1, -0.5f, -1}, {1, 2.5f, 1.25f}, filter, near);
  struct Case {
    glm::vec3 from, to;
  } cases[] = {
      {{0, 1.02f, 0}, {0, 1.02f, 0.5f}},   // into the near wall
      {{0, 1.02f, 0}, {0, 0.5f, 0}},       // down onto the floor
      {{0, 1.02f, 0}, {0.5f, 1.02f, 0}},   // into the mesh cube
      {{0, 1.02f, 2}, {0, 1.02f, 20}},     // far from the gathered box
      {{0, 1.02f, 0}, {0, 1.02f, -0.5f}},  // into nothing
  };
  for (const Case& c : cases) {
    const auto plain = world.SweepCapsule(0.5f, 2.0f, c.from, c.to, filter);
    const auto gathered = world.SweepCapsule(0.5f, 2.0f, c.from, c.to, filter, &near);
    ASSERT_EQ(plain.has_value(), gathered.has_value());
    if (!plain) continue;
    EXPECT_EQ(plain->user, gathered->user);
    EXPECT_FLOAT_EQ(plain->distance, gathered->distance);
  }
  const auto plain = world.OverlapCapsule(0.5f, 2.0f, {0.3f, 0.9f, 0.7f}, filter);
  const auto gathered = world.OverlapCapsule(0.5f, 2.0f, {0.3f, 0.9f, 0.7f}, filter, &near);
  ASSERT_EQ(plain.size(), 3u);  // floor, near wall, mesh cube
  ASSERT_EQ(gathered.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].user, gathered[i].user);
    EXPECT_FLOAT_EQ(plain[i].depth, gathered[i].depth);
  }
}

}  // namespace
}  // namespace engine::physics

namespace engine::physics {
namespace {

// Whether a capsule standing on a floor (radius 0.5, height 2, centre at y = 1.08) slides
// sideways alike at its height and up to 0.3 higher, with one more body near it.
struct AlikeCase {
  const char* name;
  ShapeKind kind;
  glm::vec3 position;
  glm::vec3 half;  // Box half extents; x is the radius and y the height of a sphere or capsule
  glm::quat rotation;
  bool alike;
};

TEST(CollisionWorld, SidewaysSweepsAreAlikeOnlyPastUprightSidesSpanningTheRise) {
  const glm::quat none(1, 0, 0, 0);
  const glm::quat aboutY = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
  const glm::quat tilted = glm::angleAxis(0.002f, glm::vec3(1, 0, 0));
  const AlikeCase cases[] = {
      {"nothing but the floor", ShapeKind::Box, {0, -0.5f, 0}, {20, 0.5f, 20}, none, true},
      {"a tall wall", ShapeKind::Box, {0, 1.5f, 0.7f}, {2, 1.5f, 0.1f}, none, true},
      {"a wall turned about Y", ShapeKind::Box, {0, 1.5f, 0.7f}, {2, 1.5f, 0.1f}, aboutY, true},
      {"a wall leaning a little", ShapeKind::Box, {0, 1.5f, 0.7f}, {2, 1.5f, 0.1f}, tilted, false},
      {"a low step", ShapeKind::Box, {0, 0.1f, 0.7f}, {2, 0.1f, 0.1f}, none, false},
      {"a wall out of reach", ShapeKind::Box, {0, 1.5f, 3}, {2, 1.5f, 0.1f}, none, true},
      {"a ceiling overhead", ShapeKind::Box, {0, 2.6f, 0}, {2, 0.1f, 2}, none, true},
      {"a ceiling in the rise", ShapeKind::Box, {0, 2.3f, 0}, {2, 0.1f, 2}, none, false},
      {"another character", ShapeKind::Capsule, {0, 1.08f, 1.05f}, {0.5f, 2, 0}, none, true},
      {"a character far lower", ShapeKind::Capsule, {0, 0.2f, 1.05f}, {0.5f, 2, 0}, none, false},
      {"a ball on the floor", ShapeKind::Sphere, {0, 0.3f, 0.85f}, {0.3f, 0, 0}, none, false},
      {"a mesh", ShapeKind::TriangleMesh, {0, 1, 1.2f}, {}, none, false},
  };
  for (const AlikeCase& c : cases) {
    CollisionWorld world;
    world.Add(Box({0, -0.5f, 0}, {20, 0.5f, 20}, 1));
    BodyDesc d;
    d.shape.kind = c.kind;
    d.shape.halfExtents = c.half;
    d.shape.radius = c.half.x;
    d.shape.height = c.half.y;
    if (c.kind == ShapeKind::TriangleMesh) d.shape.mesh = FindPrimitiveMesh("cube");
    d.position = c.position;
    d.rotation = c.rotation;
    d.order = d.user = 2;
    ASSERT_TRUE(world.Add(d)) << c.name;
    const glm::vec3 centre(0, 1.08f, 0);
    NearBodies near;
    world.GatherNear(centre - glm::vec3(1, 1.5f, 1), centre + glm::vec3(1, 1.5f, 1), {}, near);
    EXPECT_EQ(world.SidewaysAlike(0.5f, 2.0f, centre, 0.2f, 0.3f, near), c.alike) << c.name;
  }
  // The sweeps may reach beyond what was gathered: nothing is known there.
  CollisionWorld world;
  NearBodies near;
  world.GatherNear({-1, 0, -1}, {1, 3, 1}, {}, near);
  EXPECT_FALSE(world.SidewaysAlike(0.5f, 2.0f, {0, 1.08f, 0}, 1.0f, 0.3f, near));
  EXPECT_TRUE(world.SidewaysAlike(0.5f, 2.0f, {0, 1.08f, 0}, 0.2f, 0.3f, near));
}

}  // namespace
}  // namespace engine::physics
