/*
 * Changes scenes by their index in the fixture's build list, where 0 is first, 1 is second and 2
 * is a malformed file. LoadSceneNow acts at once and returns its result, while LoadScene only
 * leaves a request that the end of the next Step carries out, reporting failure as a warning.
 * CheckFile reads a file without putting anything into the world.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

// Notes the index of each loaded scene in order, so a missed or doubled notification shows.
class LoadRecorder : public Subsystem {
 public:
  std::vector<int> loaded;
  void OnSceneLoaded(int index) override { loaded.push_back(index); }
};

TEST(SceneLoad, HappensAtTheEndOfTheFrameAndKeepsKeptObjects) {
  SceneFixture f;
  auto& recorder = f.engine->AddSubsystem<LoadRecorder>();
  ASSERT_TRUE(f.engine->LoadSceneNow(0).ok);
  EXPECT_EQ(f.engine->activeSceneIndex(), 0);
  EXPECT_EQ(f.engine->activeSceneName(), "first");
  // A Ref reads false once its object is destroyed, so both can still be tested after the scene
  // change, where a raw pointer could not.
  Ref<SceneObject> keeper(f.engine->FindObject("Keeper"));
  Ref<SceneObject> label(f.engine->FindObject("Canvas/Label"));
  f.engine->KeepAcrossLoads(*keeper);
  f.engine->Step(0.02f);

  f.engine->LoadScene(1);
  EXPECT_TRUE(f.engine->isSceneLoadPending());
  EXPECT_TRUE(label) << "nothing changes before the end of the frame";
  // The old scene gets this whole frame, and the exchange comes after it.
  f.engine->Step(0.02f);
  EXPECT_FALSE(f.engine->isSceneLoadPending());
  EXPECT_FALSE(label);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(f.engine->activeSceneIndex(), 1);
  EXPECT_EQ(f.engine->activeSceneName(), "second");
  EXPECT_EQ(recorder.loaded, (std::vector<int>{0, 1}));

  Widget* second = f.W("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->created);
  EXPECT_FALSE(second->started) << "the new scene starts with the next frame";
  f.engine->Step(0.02f);
  EXPECT_TRUE(second->started);

  // One line for each of the two loads, none for the Steps, so index 1 is the second scene's line.
  ASSERT_EQ(f.trace.lines().size(), 2u);
  EXPECT_NE(f.trace.lines()[1].find(R"("kind":"scene")"), std::string::npos);
  EXPECT_NE(f.trace.lines()[1].find(R"("index":1)"), std::string::npos);
  EXPECT_NE(f.trace.lines()[1].find(R"("name":"second")"), std::string::npos);
}

TEST(SceneLoad, RequestedFromABehaviourDuringTheFrame) {
  SceneFixture f;
  ASSERT_TRUE(f.engine->LoadSceneNow(0).ok);
  Widget* label = f.W("Canvas/Label");
  label->onUse.operation = "";  // unused
  f.engine->Step(0.02f);
  f.engine->LoadScene(1);
  f.engine->LoadScene(0);  // the last request of the frame wins
  f.engine->Step(0.02f);
  EXPECT_EQ(f.engine->activeSceneIndex(), 0);
  EXPECT_NE(f.W("Canvas/Label"), nullptr);
}

TEST(SceneLoad, BadRequestsAreReportedAndIgnored) {
  SceneFixture f;
  ASSERT_TRUE(f.engine->LoadSceneNow(0).ok);
  // The build list has three entries, so both indices are out of range. They are refused on the
  // call itself: a warning each and nothing left pending.
  f.engine->LoadScene(7);
  f.engine->LoadScene(-1);
  EXPECT_FALSE(f.engine->isSceneLoadPending());
  EXPECT_EQ(f.diagnostics.warnings.size(), 2u);

  // The index is valid, so the request is taken; the fault appears only when Step reads the file,
  // which brings the third warning.
  f.engine->LoadScene(2);  // malformed file: the current scene stays
  f.engine->Step(0.02f);
  EXPECT_EQ(f.engine->activeSceneIndex(), 0);
  EXPECT_NE(f.engine->FindObject("Canvas/Label"), nullptr);
  ASSERT_EQ(f.diagnostics.warnings.size(), 3u);
  EXPECT_NE(f.diagnostics.warnings[2].find("scenes/bad.json: line 2"), std::string::npos)
      << f.diagnostics.warnings[2];

  // The immediate form hands the failure back to the caller.
  LoadResult missing = f.engine->LoadSceneNow(5);
  EXPECT_FALSE(missing.ok);
}

TEST(SceneLoad, CheckFileValidatesWithoutLiveObjects) {
  SceneFixture f;
  EXPECT_TRUE(f.engine->CheckFile("scenes/first.json").ok);
  EXPECT_TRUE(f.engine->CheckFile("prefabs/house.json").ok);
  // This fixture has loaded no scene, so any object the checks left behind would appear here.
  EXPECT_TRUE(f.engine->roots().empty());
  LoadResult bad = f.engine->CheckFile("prefabs/broken.json");
  // The path starts at "components" with no [0] before it, because a prefab file holds one object
  // and not a list.
  EXPECT_EQ(bad.error.ToString(),
            "prefabs/broken.json: line 1, column 63: components[0].count: object 'Broken': field "
            "'Widget.count': expected an integer");
  EXPECT_FALSE(f.engine->CheckFile("scenes/none.json").ok);
}

}  // namespace
}  // namespace engine::testing
