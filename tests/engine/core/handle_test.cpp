/*
 * Checks that handles follow the life of engine objects: a Ref stays valid until the frame's end
 * carries out a destroy, then reads null for good, even when new objects are made. Each test
 * builds an engine through EngineFixture, takes Refs and steps a frame to let destroys happen. The
 * live count of HandleTable is compared before and after an engine's life, so it is read relative
 * to a starting value.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/probe.h"

namespace engine::testing {
namespace {

TEST(Handles, ReadNullAfterDestroyAndNeverResurrect) {
  EngineFixture f;
  SceneObject& a = f.engine->CreateObject("a");
  Probe& probe = f.AddProbe(a, "p");
  Ref<SceneObject> refA(a);
  Ref<Probe> refProbe(probe);
  Ref<Component> asComponent = refProbe;
  Ref<Behaviour> asBehaviour(&probe);
  EXPECT_TRUE(refA && refProbe && asComponent && asBehaviour);
  EXPECT_EQ(asComponent, refProbe);

  f.engine->Destroy(a);
  EXPECT_TRUE(refA) << "destroy takes effect at the end of the frame";
  f.engine->Step(0.02f);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refProbe);
  EXPECT_FALSE(asComponent);
  EXPECT_EQ(refA.get(), nullptr);
  EXPECT_TRUE(refA == nullptr);

  // New objects reuse the freed slots; the old handles stay null.
  std::vector<SceneObject*> fresh;
  // Several objects are made so that a freed slot is likely to be taken again. A new object must
  // then carry an id different from the stale one.
  for (int i = 0; i < 8; ++i) fresh.push_back(&f.engine->CreateObject("b"));
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refProbe);
  for (SceneObject* o : fresh) {
    EXPECT_NE(o->id(), refA.id());
    EXPECT_EQ(Ref<SceneObject>(o).get(), o);
  }
}

TEST(Handles, NullAndStaleIdsResolveToNothing) {
  EXPECT_EQ(HandleTable::Resolve(ObjectId{}), nullptr);
  EXPECT_EQ(HandleTable::Resolve(ObjectId{0xFFFFFFFFu, 1}), nullptr);
  Ref<SceneObject> none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.IsValid());
  const std::size_t before = HandleTable::LiveCount();
  {
    EngineFixture f;
    f.engine->CreateObject("x");
    f.MakeProbe("y");
    // Three entries: the object "x", the object "y" and the probe on "y".
    EXPECT_EQ(HandleTable::LiveCount(), before + 3);
  }
  EXPECT_EQ(HandleTable::LiveCount(), before) << "an engine frees every object it made";
}

TEST(Handles, ComponentDestroyLeavesTheObject) {
  EngineFixture f;
  Probe& p = f.MakeProbe("a");
  Ref<SceneObject> obj(p.object());
  Ref<Probe> ref(p);
  f.engine->Destroy(p);
  EXPECT_EQ(obj->GetComponent<Probe>(), nullptr) << "a destroyed component is not found";
  f.engine->Step(0.02f);
  EXPECT_FALSE(ref);
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->components().empty());
  EXPECT_EQ(f.log, (HookLog{"a:Create", "a:Enable", "a:Disable", "a:Destroy"}));
}

TEST(Handles, KeptObjectsAreDestroyedWithTheEngine) {
  HookLog log;
  {
    EngineFixture f;
    Probe& p = f.MakeProbe("a");
    // The fixture's own log dies with the block, so the probe is pointed at the outer one to make
    // its last hook readable afterwards.
    p.log = &log;
    f.engine->KeepAcrossLoads(p.object());
    f.engine->Step(0.02f);
  }
  EXPECT_EQ(log.back(), "a:Destroy");
}

}  // namespace
}  // namespace engine::testing
