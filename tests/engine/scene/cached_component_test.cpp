#include "engine/scene/cached_component.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

// The cached lookup gives what GetComponent gives at every point of an object's life: none yet,
// one added, a second added behind it, the first destroyed (at once and at the end of the
// frame), and the cache asked about another object.
TEST(CachedComponent, AnswersAsGetComponentWhileComponentsComeAndGo) {
  SceneFixture f;
  f.Load(R"([{"name": "A"}, {"name": "B", "components": [{"type": "Widget", "count": 7}]}])");
  SceneObject& a = *f.engine->FindObject("A");
  SceneObject& b = *f.engine->FindObject("B");
  CachedComponent<Widget> cache;

  EXPECT_EQ(cache.Get(a), nullptr);
  Widget* first = a.AddComponent<Widget>();
  EXPECT_EQ(cache.Get(a), first) << "one added after a miss is found";
  Widget* second = a.AddComponent<Widget>();
  EXPECT_EQ(cache.Get(a), first) << "the first stays first";

  f.engine->Destroy(*first);
  EXPECT_EQ(a.GetComponent<Widget>(), second);
  EXPECT_EQ(cache.Get(a), second) << "a destroy pending counts as gone";
  f.engine->Step(0.02f);
  EXPECT_EQ(cache.Get(a), second);

  EXPECT_EQ(cache.Get(b), b.GetComponent<Widget>()) << "another object is searched, not cached";
  EXPECT_EQ(cache.Get(b)->count, 7);
  EXPECT_EQ(cache.Get(a), second);

  f.engine->Destroy(*second);
  f.engine->Step(0.02f);
  EXPECT_EQ(cache.Get(a), nullptr);
}

// Lookups of a final class compare types only; they must find what a dynamic_cast finds: the
// component of that class, through a const object too, and nothing of a sibling class, while a
// base class still finds its derived components.
TEST(ComponentLookup, FinalClassesAreFoundByTypeAndBasesByDerivation) {
  SceneFixture f;
  f.Load(R"([{"name": "A", "components": [{"type": "Widget"}]}])");
  SceneObject& a = *f.engine->FindObject("A");
  EXPECT_EQ(a.GetComponent<MeshRenderer>(), nullptr);
  MeshRenderer* mesh = a.AddComponent<MeshRenderer>();
  const SceneObject& same = a;
  EXPECT_EQ(same.GetComponent<MeshRenderer>(), mesh);
  EXPECT_EQ(a.GetComponent<Renderer>(), mesh) << "a base finds the final class below it";
  EXPECT_EQ(a.GetComponent<Camera>(), nullptr) << "another final class is not taken for it";
  EXPECT_EQ(a.GetComponents<MeshRenderer>(), std::vector<MeshRenderer*>{mesh});
  const Component* asComponent = mesh;
  EXPECT_EQ(ComponentCast<MeshRenderer>(asComponent), mesh);
  EXPECT_EQ(ComponentCast<Camera>(asComponent), nullptr);
}

}  // namespace
}  // namespace engine::testing
