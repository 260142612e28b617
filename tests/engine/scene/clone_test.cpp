#include <gtest/gtest.h>

#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

TEST(Clone, ReferencesInsideTheCopyPointIntoItAndOthersStay) {
  SceneFixture f;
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
  EXPECT_EQ(cw.peer.get(), &cc);
  EXPECT_EQ(cw.others[0].get(), copyChild);
  EXPECT_EQ(cw.others[1].get(), f.engine->FindObject("Outside")) << "outside: unchanged";
  EXPECT_EQ(cw.others[2].get(), &copy);
  EXPECT_EQ(cw.onUse.target.get(), copyChild);
  EXPECT_EQ(std::get<Ref<SceneObject>>(cw.onUse.argument).get(), f.engine->FindObject("Outside"));
  EXPECT_EQ(cc.target.get(), &copy);
  EXPECT_FALSE(cc.isEnabled());

  EXPECT_EQ(ow.target.get(), &original.transform().GetChild(0)->object()) << "original untouched";
  EXPECT_TRUE(cw.created) << "an active clone runs OnCreate at once";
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
  EXPECT_TRUE(button->onUse.Invoke());
  EXPECT_EQ(live.GetComponent<Widget>()->said, "clicked");
  EXPECT_EQ(panel->GetComponent<Widget>()->said, "") << "the template is not touched";
}

TEST(Clone, OfAnInactiveObjectWaitsForActivation) {
  SceneFixture f;
  f.Load(R"([{"name": "Off", "active": false, "components": [{"type": "Widget"}]}])");
  SceneObject* off =
      f.engine->FindFirst<Widget>(true) ? &f.engine->FindFirst<Widget>(true)->object() : nullptr;
  ASSERT_NE(off, nullptr);
  SceneObject& copy = f.engine->Clone(*off);
  EXPECT_FALSE(copy.activeSelf());
  EXPECT_FALSE(copy.GetComponent<Widget>()->created);
  copy.SetActive(true);
  EXPECT_TRUE(copy.GetComponent<Widget>()->created);
}

}  // namespace
}  // namespace engine::testing
