/*
 * Loads well-formed scene texts and compares the live objects with them, field by field. Widget
 * has a field of each kind and records its own callbacks, so the tests can also tell when OnCreate
 * and OnStart run: at load or on activation for the first, in a Step for the second. Bindings are
 * checked by invoking them and reading what the target Widget recorded.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

TEST(SceneFile, ReadsEveryFieldKind) {
  SceneFixture f;
  // Root refers to itself and to a child written after its components, so references cannot be
  // resolved in plain reading order. "peer" names an object too, but yields the Widget on it.
  f.Load(R"([
    {"name": "Root", "tag": "Player", "layer": 9, "static": true,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Widget", "count": -7, "speed": 2.5, "flag": true, "label": "hi",
                     "size": [3, 4], "axis": [0, 1, 0], "colour": [0.5, 0.25, 1],
                     "turn": [0, 180, 0], "mode": 2, "target": "Root/Child", "peer": "Root/Child",
                     "others": ["Root", null, "Root/Child"], "numbers": [1, 2, 3],
                     "onUse": {"target": "Root/Child", "operation": "Bump", "argument": 4}}],
     "children": [{"name": "Child", "components": [{"type": "Widget", "isEnabled": false}]}]}
  ])");
  SceneObject* root = f.engine->FindObject("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), 9);
  EXPECT_TRUE(root->isStatic());
  EXPECT_EQ(root->transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(root->transform().localEulerAngles().y, 90.0f, 1e-4f);
  EXPECT_EQ(root->transform().localScale(), glm::vec3(2));

  Widget& w = *root->GetComponent<Widget>();
  Widget* child = f.W("Root/Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(w.count, -7);
  EXPECT_FLOAT_EQ(w.speed, 2.5f);
  EXPECT_TRUE(w.flag);
  EXPECT_EQ(w.label, "hi");
  EXPECT_EQ(w.size, glm::vec2(3, 4));
  EXPECT_EQ(w.axis, glm::vec3(0, 1, 0));
  EXPECT_EQ(w.colour, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f)) << "alpha defaults to 1";
  // A quaternion and its negative are the same rotation, so the sign is dropped. Half a turn about
  // Y has y = sin(90 degrees) = 1.
  EXPECT_NEAR(std::abs(w.turn.y), 1.0f, 1e-6f);
  // Enumerations are read by number: Off is 0, On 1, Auto 2.
  EXPECT_EQ(w.mode, Widget::Mode::Auto);
  EXPECT_EQ(w.target.get(), &child->object());
  EXPECT_EQ(w.peer.get(), child);
  ASSERT_EQ(w.others.size(), 3u);
  EXPECT_EQ(w.others[0].get(), root);
  // A null entry keeps its place in the list, so the entries after it keep their index.
  EXPECT_FALSE(w.others[1]);
  EXPECT_EQ(w.others[2].get(), &child->object());
  EXPECT_EQ(w.numbers, (std::vector<int32_t>{1, 2, 3}));

  // OnCreate copies the target's path, and would have stored an empty string had the reference
  // still been unset.
  EXPECT_EQ(w.targetAtCreate, "Root/Child") << "references are set before OnCreate";
  EXPECT_TRUE(child->created);
  EXPECT_FALSE(child->isEnabled());
  f.engine->Step(0.02f);
  EXPECT_TRUE(w.started);
  EXPECT_FALSE(child->started) << "a disabled behaviour does not start";

  EXPECT_TRUE(w.onUse.Invoke());
  EXPECT_EQ(child->bumps, 4);
  // The object is gone after the next Step, so child must not be used from here on; w sits on Root
  // and stays valid.
  f.engine->Destroy(child->object());
  f.engine->Step(0.02f);
  EXPECT_FALSE(w.onUse.Invoke()) << "the target is gone";
}

TEST(SceneFile, InactiveObjectsWaitForActivation) {
  SceneFixture f;
  // The list of objects may also stand under an "objects" key.
  f.Load(R"({"objects": [{"name": "Off", "active": false,
                          "children": [{"name": "Inner", "components": [{"type": "Widget"}]}]}]})");
  EXPECT_EQ(f.engine->FindObject("Off"), nullptr);
  // The argument includes inactive objects; Inner is active itself but sits under an inactive
  // parent.
  Widget* inner = f.engine->FindFirst<Widget>(true);
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->created);
  // Activating the parent runs OnCreate on the child's component within this call, with no Step
  // needed.
  inner->transform().parent()->object().SetActive(true);
  EXPECT_TRUE(inner->created);
}

TEST(SceneFile, BindingArgumentsKeepTheirKind) {
  SceneFixture f;
  f.Load(R"([{"name": "A", "components": [
      {"type": "Widget", "onUse": {"target": "A", "operation": "Say", "argument": "text"}},
      {"type": "Widget", "onUse": {"target": "A", "operation": "Bump", "argument": 2.0}},
      {"type": "Widget", "onUse": {"target": "A", "operation": "Poke"}},
      {"type": "Widget", "onUse": {"target": "A", "operation": "Bump",
                                   "argument": {"object": "A"}}}]}])");
  auto ws = f.engine->FindObject("A")->GetComponents<Widget>();
  ASSERT_EQ(ws.size(), 4u);
  // std::get throws if the variant holds another kind, so these lines check the kind as well as
  // the value. A missing argument leaves std::monostate.
  EXPECT_EQ(std::get<std::string>(ws[0]->onUse.argument), "text");
  EXPECT_FLOAT_EQ(std::get<float>(ws[1]->onUse.argument), 2.0f);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ws[2]->onUse.argument));
  EXPECT_EQ(std::get<Ref<SceneObject>>(ws[3]->onUse.argument).get(), f.engine->FindObject("A"));
  for (Widget* w : ws) EXPECT_TRUE(w->onUse.Invoke());
  EXPECT_EQ(ws[0]->said, "text");
  // The bindings name the object, not one of its four Widgets, and the calls land on the first: 2
  // from the float and 1 from Poke make 3. Bump with an object as argument adds nothing, though
  // its Invoke returns true as well.
  EXPECT_EQ(ws[0]->bumps, 3) << "float 2.0 converts for an integer operation, Poke adds one";
}

}  // namespace
}  // namespace engine::testing
