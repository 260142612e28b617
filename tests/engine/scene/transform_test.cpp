/*
 * Pins down the conventions of Transform with small poses that can be worked out by hand: the
 * order and sign of Euler angles, how parent and child combine, and what re-parenting keeps. It
 * also checks the two ways to notice movement, a count per transform that takes in its ancestors
 * and a list of changed objects kept by the engine. The engines run on an empty configuration, as
 * no files are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/engine.h"

namespace engine::testing {
namespace {

::testing::AssertionResult Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
  // Each component must differ by less than eps. On failure both vectors are printed, which a bare
  // true or false would not show.
  if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Transform, EulerConvention) {
  struct Case {
    glm::vec3 euler;
    glm::vec3 forward, up, readBack;
  };
  // Angles are degrees as pitch, yaw, roll, applied in the order roll, pitch, yaw. For {30, 0, 90}
  // the roll takes up to -X, which the pitch about X leaves alone, and the pitch takes forward to
  // (0, -0.5, 0.866). With pitch before roll, forward would end at (0.5, 0, 0.866). At pitch 90
  // yaw and roll turn about the same axis, so several triples give one rotation; the expected
  // reading is the one with roll 0.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
      {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 90, 0}},     // positive yaw turns +Z toward +X
      {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 270, 0}},  // read back in 0..360
      {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {90, 0, 0}},    // positive pitch looks down
      {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 0, 90}},
      {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}, {90, 90, 0}},               // pitch, then yaw
      {{30, 0, 90}, {0, -0.5f, 0.8660254f}, {-1, 0, 0}, {30, 0, 90}},  // roll before pitch
      {{10, 400, -20}, {}, {}, {10, 40, 340}},
  };
  for (const Case& c : cases) {
    const glm::quat q = EulerToQuat(c.euler);
    // A zero forward marks a row that only tests the reading back, as the last one does: 400
    // becomes 40 and -20 becomes 340.
    if (glm::length(c.forward) > 0) {
      EXPECT_TRUE(Near(q * glm::vec3(0, 0, 1), c.forward)) << c.euler.x << "," << c.euler.y;
      EXPECT_TRUE(Near(q * glm::vec3(0, 1, 0), c.up)) << c.euler.x << "," << c.euler.y;
    }
    // Compared in degrees, after a trip through a quaternion, hence the wider tolerance.
    EXPECT_TRUE(Near(QuatToEuler(q), c.readBack, 2e-3f)) << c.euler.x << "," << c.euler.y;
  }
}

TEST(Transform, ParentingComposesAndReparentingKeepsTheChosenPose) {
  TypeRegistry types;
  Engine e({}, types);
  SceneObject& parent = e.CreateObject("parent");
  parent.transform().SetLocalPosition({1, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale(glm::vec3(2));
  SceneObject& child = e.CreateObject("child", &parent);
  child.transform().SetLocalPosition({0, 0, 1});
  // Scale, then turn, then move: (0, 0, 1) doubles to (0, 0, 2), yaw 90 makes it (2, 0, 0), and
  // the parent's position adds up to (3, 0, 0).
  EXPECT_TRUE(Near(child.transform().position(), {3, 0, 0}));
  EXPECT_TRUE(Near(child.transform().forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(child.transform().eulerAngles(), {0, 90, 0}));
  EXPECT_TRUE(Near(child.transform().InverseTransformPoint({3, 0, 0}), {0, 0, 0}));
  EXPECT_TRUE(Near(parent.transform().TransformPoint({0, 0, 1}), {3, 0, 0}));

  child.transform().SetPosition({5, 5, 5});
  EXPECT_TRUE(Near(child.transform().position(), {5, 5, 5}));
  // True keeps the world pose, so the parent's scale of 2 passes into the child's own local scale.
  child.transform().SetParent(nullptr, true);
  EXPECT_TRUE(Near(child.transform().localPosition(), {5, 5, 5}));
  EXPECT_TRUE(Near(child.transform().localScale(), {2, 2, 2}));
  // False keeps the local numbers, so the child's place in the world changes instead.
  child.transform().SetParent(&parent.transform(), false);
  EXPECT_TRUE(Near(child.transform().localPosition(), {5, 5, 5})) << "local values kept";

  parent.transform().SetParent(&child.transform());  // would make a cycle: refused
  EXPECT_EQ(parent.transform().parent(), nullptr);
  // The refused call left the tree as it was: child is still the parent's only child, and an index
  // past the end gives null.
  EXPECT_EQ(child.transform().GetSiblingIndex(), 0);
  EXPECT_EQ(parent.transform().GetChild(1), nullptr);
}

// Subsystems skip objects whose summed change count did not move; every move, including a
// re-parenting under a chain that has counted fewer changes, must move it forward.
TEST(Transform, WorldChangeCountMovesOnEveryChange) {
  TypeRegistry types;
  Engine e({}, types);
  SceneObject& busy = e.CreateObject("busy");
  // Drives up the count of this chain, so that a plain sum over the ancestors would drop when the
  // child moves over to quiet.
  for (int i = 0; i < 50; ++i) busy.transform().SetLocalPosition({float(i), 0, 0});
  SceneObject& quiet = e.CreateObject("quiet");
  SceneObject& child = e.CreateObject("child", &busy);

  uint64_t seen = child.transform().worldChangeCount();
  // Tells whether the count rose since the last call and remembers the new value, so a second call
  // with no change between must return false. A falling count is not accepted as movement.
  const auto moved = [&] {
    const uint64_t now = child.transform().worldChangeCount();
    const bool changed = now > seen;
    seen = now;
    return changed;
  };
  child.transform().SetParent(&quiet.transform(), false);
  EXPECT_TRUE(moved()) << "re-parented under a quieter chain";
  EXPECT_FALSE(moved());
  quiet.transform().SetLocalEulerAngles({0, 10, 0});
  EXPECT_TRUE(moved()) << "an ancestor turned";
  quiet.transform().SetParent(&busy.transform(), true);
  EXPECT_TRUE(moved()) << "an ancestor was re-parented";
  child.transform().SetParent(nullptr, true);
  EXPECT_TRUE(moved()) << "moved to the top level";
}

// The move watch lists each object that changed once, in the order of its first change, and
// starts again when cleared; objects destroyed since they were listed read null.
TEST(Transform, TheMoveWatchListsEachChangedObjectOnce) {
  TypeRegistry types;
  Engine e({}, types);
  SceneObject& a = e.CreateObject("a");
  SceneObject& b = e.CreateObject("b");
  SceneObject& child = e.CreateObject("child", &a);
  a.transform().SetPosition({1, 0, 0});
  EXPECT_TRUE(e.movedObjects().empty()) << "nothing is listed before the watch starts";
  e.WatchMoves();
  // Reading also clears the list, so each call covers only what changed since the one before.
  const auto names = [&e] {
    std::vector<std::string> out;
    for (const Ref<SceneObject>& o : e.movedObjects()) out.push_back(o ? o->name() : "(gone)");
    e.ClearMoved();
    return out;
  };
  b.transform().SetLocalScale({2, 2, 2});
  a.transform().SetPosition({2, 0, 0});
  b.transform().SetLocalEulerAngles({0, 30, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "a"})) << "the child moved with a, unlisted";
  EXPECT_TRUE(names().empty());
  // A new parent and a new layer are listed just like a move.
  child.transform().SetParent(&b.transform());
  b.SetLayer(4);
  EXPECT_EQ(names(), (std::vector<std::string>{"child", "b"}));
  SceneObject& c = e.CreateObject("c");
  c.transform().SetPosition({0, 1, 0});
  // The child now hangs under b, so destroying a takes nothing else with it and adds one entry.
  e.Destroy(a);
  e.Step(0.02f);
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "(gone)"})) << "destroying lists it too";
}

TEST(Transform, LookAtTurnsForwardToTheTarget) {
  TypeRegistry types;
  Engine e({}, types);
  Transform& t = e.CreateObject("eye").transform();
  // The eye stands at the origin, so this looks along +X, which is yaw 90.
  t.LookAt({10, 0, 0});
  EXPECT_TRUE(Near(t.eulerAngles(), {0, 90, 0}));
  // Equal parts down and forward make a pitch of 45, positive because positive pitch looks down.
  t.LookAt({0, -5, 5});
  EXPECT_TRUE(Near(t.forward(), glm::normalize(glm::vec3(0, -1, 1))));
  EXPECT_TRUE(Near(t.eulerAngles(), {45, 0, 0}));
  t.LookAt(t.position());  // no direction: unchanged
  EXPECT_TRUE(Near(t.eulerAngles(), {45, 0, 0}));
  // The direction lies along the up axis here, where a sideways axis taken as their cross product
  // would be zero.
  t.LookAt({0, 10, 0});  // straight up: still a valid rotation
  EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
}

}  // namespace
}  // namespace engine::testing
