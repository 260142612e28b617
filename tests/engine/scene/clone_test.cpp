/*
 * Checks that a clone copies the whole subtree with its reflected fields, and that references are
 * remapped: one that points into the source tree leads to the matching part of the copy, while one
 * that points outside stays as it was. An active copy runs OnCreate inside Clone and starts on the
 * next step; an inactive one waits for activation. Widget supplies the reference fields and the
 * flags that show which hooks have run.
 */
#include <gtest/gtest.h>

#include "engine/platform/allocation_count.h"
#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

TEST(Clone, ReferencesInsideTheCopyPointIntoItAndOthersStay) {
  SceneFixture f;
  // The list in others holds the three kinds of target: a child, an object outside the tree, and
  // the root itself.
  f.Load(R"([
    {"name": "Outside", "components": [{"type": "Widget"}]},
    {"name": "Holder"},
    {"name": "Root", "transform": {"position": [1, 2, 3]},
     "components": [{"type": "Widget", "count": 4, "target": "Root/Child", "peer": "Root/Child",
                     "others": ["Root/Child", "Outside", "Root"],
                     "onUse": {"target": "Root/Child", "operation": "Bump",
                               "argument": {"object": "Outside"}}}],
     "children": [{"name": "Child", "components": [{"type": "Widget", "isEnabled": false,
                                                    "target": "Root"}]}]}
  ])");
  SceneObject& original = *f.engine->FindObject("Root");
  Widget& ow = *original.GetComponent<Widget>();
  ow.bumps = 9;  // not reflected
  SceneObject* holder = f.engine->FindObject("Holder");
  // The copy goes under a new parent, so its local position must be carried over as it is and its
  // path now begins with Holder.
  SceneObject& copy = f.engine->Clone(original, holder);

  EXPECT_EQ(copy.name(), "Root(Clone)");
  EXPECT_EQ(copy.transform().parent(), &holder->transform());
  EXPECT_EQ(copy.transform().localPosition(), glm::vec3(1, 2, 3)) << "local transform kept";
  SceneObject* copyChild = f.engine->FindObject("Holder/Root(Clone)/Child");
  ASSERT_NE(copyChild, nullptr);
  Widget& cw = *copy.GetComponent<Widget>();
  Widget& cc = *copyChild->GetComponent<Widget>();

  EXPECT_EQ(cw.count, 4);
  EXPECT_EQ(cw.bumps, 0) << "non-reflected state starts at its default";
  EXPECT_EQ(cw.target.get(), copyChild);
  // peer refers to a component, so it must lead to the Widget on the copied child, not only to the
  // child object.
  EXPECT_EQ(cw.peer.get(), &cc);
  EXPECT_EQ(cw.others[0].get(), copyChild);
  EXPECT_EQ(cw.others[1].get(), f.engine->FindObject("Outside")) << "outside: unchanged";
  EXPECT_EQ(cw.others[2].get(), &copy);
  EXPECT_EQ(cw.onUse.target.get(), copyChild);
  // std::get throws if the copied argument holds another type than an object reference.
  EXPECT_EQ(std::get<Ref<SceneObject>>(cw.onUse.argument).get(), f.engine->FindObject("Outside"));
  // Root refers down to Child and Child refers up to Root, so no order of copying has each target
  // ready first. Both directions must still end inside the copy.
  EXPECT_EQ(cc.target.get(), &copy);
  EXPECT_FALSE(cc.isEnabled());

  EXPECT_EQ(ow.target.get(), &original.transform().GetChild(0)->object()) << "original untouched";
  EXPECT_TRUE(cw.created) << "an active clone runs OnCreate at once";
  // OnCreate itself recorded this path, so the parent has to be set and the references remapped
  // before that hook runs.
  EXPECT_EQ(cw.targetAtCreate, "Holder/Root(Clone)/Child");
  EXPECT_FALSE(cw.started);
  f.engine->Step(0.02f);
  EXPECT_TRUE(cw.started);
}

TEST(Clone, OfATemplateMakesALiveCopy) {
  SceneFixture f;
  f.Load(R"([{"name": "Canvas"}])");
  const SceneObject* panel = f.engine->LoadPrefab("prefabs/panel");
  ASSERT_NE(panel, nullptr);
  SceneObject& live = f.engine->Clone(*panel, f.engine->FindObject("Canvas"));
  Widget* button = f.W("Canvas/Panel(Clone)/Button");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->created);
  EXPECT_EQ(live.GetComponent<Widget>()->target.get(), &button->object());
  EXPECT_EQ(button->onUse.target.get(), &live);
  // The call goes through the copied button's target to the live panel. Had the reference kept
  // pointing at the template, the text would have appeared there instead.
  EXPECT_TRUE(button->onUse.Invoke());
  EXPECT_EQ(live.GetComponent<Widget>()->said, "clicked");
  EXPECT_EQ(panel->GetComponent<Widget>()->said, "") << "the template is not touched";
}

TEST(Clone, OfAnInactiveObjectWaitsForActivation) {
  SceneFixture f;
  f.Load(R"([{"name": "Off", "active": false, "components": [{"type": "Widget"}]}])");
  // Passing true lets the search return a Widget on an inactive object.
  SceneObject* off =
      f.engine->FindFirst<Widget>(true) ? &f.engine->FindFirst<Widget>(true)->object() : nullptr;
  ASSERT_NE(off, nullptr);
  SceneObject& copy = f.engine->Clone(*off);
  // The copy takes over the inactive flag, which is what holds back OnCreate until
  // SetActive(true).
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_FALSE(copy.GetComponent<Widget>()->created);
  copy.SetActive(true);
  EXPECT_TRUE(copy.GetComponent<Widget>()->created);
}

// A clone made and destroyed over and over (as a sound's player is for each play) takes its
// memory, name and lists from what the earlier ones left, and each copy is still exact: names
// from reused storage, references into the copy, the copied fields.
TEST(Clone, MadeOverAndOverAllocatesNothingOnceWarmAndStaysExact) {
  SceneFixture f;
  f.Load(R"([
    {"name": "A player with a name longer than a string holds in place",
     "components": [{"type": "Widget", "count": 7,
                     "peer": "A player with a name longer than a string holds in place/Part with a long name too"}],
     "children": [{"name": "Part with a long name too", "components": [{"type": "Widget"}]}]}
  ])");
  const SceneObject& original =
      *f.engine->FindObject("A player with a name longer than a string holds in place");
  // Overwritten in each round, so only the fourth is judged; the first three give the pools and
  // lists time to grow.
  uint64_t allocations = 0;
  for (int round = 0; round < 4; ++round) {
    const AllocationMeter meter;
    for (int i = 0; i < 20; ++i) {
      SceneObject& copy = f.engine->Clone(original);
      // The 7 is the length of "(Clone)". Size, beginning and end together prove the exact name
      // without building an expected string, whose allocation the meter would count.
      ASSERT_EQ(copy.name().size(), original.name().size() + 7);
      ASSERT_TRUE(copy.name().starts_with(original.name()) && copy.name().ends_with("(Clone)"));
      ASSERT_EQ(copy.transform().childCount(), 1);
      const SceneObject& part = copy.transform().GetChild(0)->object();
      ASSERT_EQ(part.name(), "Part with a long name too");
      const Widget& w = *copy.GetComponent<Widget>();
      ASSERT_EQ(w.count, 7);
      ASSERT_EQ(w.peer.get(), part.GetComponent<Widget>());
      // Destruction is completed by the step that follows, so both calls are needed before the
      // next clone can reuse this one's memory.
      f.engine->Destroy(copy);
      f.engine->Step(1.0f / 60.0f);
    }
    allocations = meter.count();  // the last round's
  }
#if defined(__SANITIZE_ADDRESS__)
  // The skip comes after the loop, so the copies are still checked in such a build and only the
  // count is left out.
  GTEST_SKIP() << "object memory comes from the heap under AddressSanitizer";
#endif
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace engine::testing
