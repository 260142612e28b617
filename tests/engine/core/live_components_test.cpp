#include <gtest/gtest.h>

#include "tests/engine/core/probe.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 0.02f;

// What a walk of the whole world gives: live probes in creation order.
std::vector<std::string> Walked(const Engine& e) {
  std::vector<std::string> out;
  for (Probe* p : e.FindAll<Probe>())
    if (p->isActiveAndEnabled()) out.push_back(p->label);
  return out;
}

std::vector<std::string> Listed(const Engine& e) {
  std::vector<std::string> out;
  for (Probe* p : e.FindLive<Probe>()) out.push_back(p->label);
  return out;
}

// Outside hooks, the created components on active objects are what a walk finds, disabled or not.
std::vector<std::string> WalkedAll(const Engine& e) {
  std::vector<std::string> out;
  for (Probe* p : e.FindAll<Probe>()) out.push_back(p->label);
  return out;
}

std::vector<std::string> CreatedOnActive(const Engine& e) {
  std::vector<std::string> out;
  for (Component* c : e.CreatedComponents<Probe>())
    if (!c->isDestroyed() && !c->object().isDestroyed() && c->object().activeInHierarchy())
      out.push_back(static_cast<Probe*>(c)->label);
  return out;
}

struct World {
  EngineFixture f;
  SceneObject* a = nullptr;  // holds a1, a2
  SceneObject* b = nullptr;  // child of a, holds b1
  SceneObject* c = nullptr;  // holds c1
  Probe* a1 = nullptr;
  Probe* a2 = nullptr;
  Probe* b1 = nullptr;
  Probe* c1 = nullptr;

  World() {
    a = &f.engine->CreateObject("a");
    c = &f.engine->CreateObject("c");
    b = &f.engine->CreateObject("b", a);  // created after c though a child of a
    a1 = &f.AddProbe(*a, "a1");
    a2 = &f.AddProbe(*a, "a2");
    b1 = &f.AddProbe(*b, "b1");
    c1 = &f.AddProbe(*c, "c1");
  }
};

struct Case {
  const char* name;
  std::function<void(World&)> change;
  std::vector<std::string> expected;
};

// The live lists follow enable, disable, deactivation, reparenting and destroy, and keep
// creation order (objects by creation, components by their order on the object) whatever order
// the components came back in.
TEST(LiveComponents, FollowLifecycleAndKeepCreationOrder) {
  const std::vector<Case> cases = {
      {"untouched", [](World&) {}, {"a1", "a2", "c1", "b1"}},
      {"disable first on an object, then re-enable",
       [](World& w) {
         w.a1->SetEnabled(false);
         w.a1->SetEnabled(true);
       },
       {"a1", "a2", "c1", "b1"}},
      {"disabled", [](World& w) { w.a2->SetEnabled(false); }, {"a1", "c1", "b1"}},
      {"parent deactivated", [](World& w) { w.a->SetActive(false); }, {"c1"}},
      {"reactivated after others changed",
       [](World& w) {
         w.a->SetActive(false);
         w.c1->SetEnabled(false);
         w.a->SetActive(true);
         w.c1->SetEnabled(true);
       },
       {"a1", "a2", "c1", "b1"}},
      {"moved under an inactive object",
       [](World& w) {
         w.c->SetActive(false);
         w.b->transform().SetParent(&w.c->transform(), false);
       },
       {"a1", "a2"}},
      {"object destroyed", [](World& w) { w.f.engine->Destroy(*w.a); }, {"c1"}},
      {"component destroyed", [](World& w) { w.f.engine->Destroy(*w.a1); }, {"a2", "c1", "b1"}},
      {"added later goes last",
       [](World& w) {
         w.f.AddProbe(*w.a, "a3");
         w.f.MakeProbe("d");
       },
       {"a1", "a2", "a3", "c1", "b1", "d"}},
  };
  for (const Case& tc : cases) {
    for (bool listFirst : {true, false}) {
      SCOPED_TRACE(std::string(tc.name) + (listFirst ? ", list made first" : ", list made late"));
      World w;
      if (listFirst) {
        Listed(*w.f.engine);
        CreatedOnActive(*w.f.engine);
      }
      tc.change(w);
      EXPECT_EQ(Listed(*w.f.engine), Walked(*w.f.engine));
      EXPECT_EQ(CreatedOnActive(*w.f.engine), WalkedAll(*w.f.engine));
      w.f.engine->Step(kFrame);  // destroys are carried out
      EXPECT_EQ(Listed(*w.f.engine), tc.expected);
      EXPECT_EQ(Listed(*w.f.engine), Walked(*w.f.engine));
      EXPECT_EQ(CreatedOnActive(*w.f.engine), WalkedAll(*w.f.engine));
      EXPECT_EQ(w.f.engine->LiveComponents<Behaviour>().size(), tc.expected.size());
    }
  }
}

// A hook that disables or destroys others while the list is read through FindLive does not
// disturb the reader, and the lists are right afterwards.
TEST(LiveComponents, ChangesMadeFromHooksKeepListsRight) {
  World w;
  Listed(*w.f.engine);
  w.a1->onDisable = [&w](Probe&) {
    w.c1->SetEnabled(false);
    w.f.AddProbe(*w.b, "b2");
  };
  w.b1->onDestroy = [&w](Probe&) { w.f.engine->Destroy(*w.c); };
  for (Probe* p : w.f.engine->FindLive<Probe>())
    if (p == w.a1) w.f.engine->Destroy(*w.a);
  w.f.engine->Step(kFrame);
  EXPECT_EQ(Listed(*w.f.engine), Walked(*w.f.engine));
  EXPECT_TRUE(Listed(*w.f.engine).empty());
  EXPECT_TRUE(w.f.engine->CreatedComponents<Probe>().empty());
}

}  // namespace
}  // namespace engine::testing
