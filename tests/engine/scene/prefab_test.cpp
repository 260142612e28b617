/*
 * Loads scene text through SceneFixture and looks objects up by path to see what prefab instances
 * turn into: where their references point, which fields an override changes, and that the prefab
 * itself stays out of the world. The last tests check which resource paths resolve to a file. Two
 * tests build their own Engine on a temporary folder, because they write the content files they
 * load.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/scene/widget.h"
#include "tests/support/temp_dir.h"

namespace engine::testing {
namespace {

TEST(Prefabs, InstancesResolveReferencesInsideThemselvesAndTakeOverrides) {
  SceneFixture f;
  // Override keys are paths inside the prefab, with "." for its root. DoorA takes the prefab as it
  // is, so each check on DoorB has an untouched twin that shows the override did not leak into the
  // prefab.
  f.Load(R"([
    {"prefab": "prefabs/door", "name": "DoorA"},
    {"prefab": "prefabs/door", "name": "DoorB", "transform": {"position": [5, 0, 0]},
     "overrides": {"Light": {"active": false},
                   ".": {"components": {"Widget": {"count": 5}}},
                   "Hinge": {"components": {"Widget": {"label": "b-hinge"}}}},
     "children": [{"name": "Extra"}]},
    {"name": "Watcher", "components": [{"type": "Widget", "target": "DoorB/Hinge"}]}
  ])");
  Widget* a = f.W("DoorA");
  Widget* b = f.W("DoorB");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->target.get(), f.engine->FindObject("DoorA/Hinge"));
  EXPECT_EQ(b->target.get(), f.engine->FindObject("DoorB/Hinge"));
  EXPECT_EQ(b->onUse.target.get(), f.engine->FindObject("DoorB/Hinge"));
  EXPECT_EQ(a->count, 1);
  EXPECT_EQ(b->count, 5);
  EXPECT_EQ(f.W("DoorB/Hinge")->label, "b-hinge");
  EXPECT_EQ(f.W("DoorA/Hinge")->label, "hinge");
  // FindObject passes over inactive objects, so the overridden Light reads null although the
  // prefab defines it.
  EXPECT_EQ(f.engine->FindObject("DoorB/Light"), nullptr);
  EXPECT_NE(f.engine->FindObject("DoorA/Light"), nullptr);
  EXPECT_NE(f.engine->FindObject("DoorB/Extra"), nullptr);
  EXPECT_EQ(f.engine->FindObject("DoorB")->transform().position(), glm::vec3(5, 0, 0));
  // An object outside the instance reaches into it by its full scene path.
  EXPECT_EQ(f.W("Watcher")->target.get(), f.engine->FindObject("DoorB/Hinge"));
  EXPECT_TRUE(b->onUse.Invoke());
  // One Invoke adds 2, which Poke cannot do, so the instance's binding kept both the operation
  // Bump and its argument 2.
  EXPECT_EQ(f.W("DoorB/Hinge")->bumps, 2);
}

// An override of a field that refers to an object replaces what the prefab asked for, whether
// it names another object or none.
TEST(Prefabs, OverriddenReferencesReplaceThePrefabs) {
  SceneFixture f;
  // Null must clear the reference and not count as "no override". "Watcher" is looked up in the
  // scene, not inside the door, and stands later in the list than the door that names it.
  f.Load(R"([
    {"prefab": "prefabs/door", "name": "DoorA",
     "overrides": {".": {"components": {"Widget": {"target": null}}}}},
    {"prefab": "prefabs/door", "name": "DoorB",
     "overrides": {".": {"components": {"Widget": {"target": "Watcher"}}}}},
    {"name": "Watcher"}
  ])");
  ASSERT_TRUE(f.W("DoorA") && f.W("DoorB"));
  EXPECT_EQ(f.W("DoorA")->target.get(), nullptr);
  EXPECT_EQ(f.W("DoorB")->target.get(), f.engine->FindObject("Watcher"));
  // Only target was overridden; the other reference on the same Widget still leads to the
  // instance's own hinge.
  EXPECT_EQ(f.W("DoorA")->onUse.target.get(), f.engine->FindObject("DoorA/Hinge"));
}

TEST(Prefabs, NestedInstances) {
  SceneFixture f;
  // The entry gives no name, so the instance is called House as in its prefab. The house refers
  // into the door nested in it, and both references must end at the same hinge.
  f.Load(R"([{"prefab": "prefabs/house"}])");
  EXPECT_EQ(f.W("House")->target.get(), f.engine->FindObject("House/Front/Hinge"));
  EXPECT_EQ(f.W("House/Front")->target.get(), f.engine->FindObject("House/Front/Hinge"));
}

TEST(Prefabs, ResourcePrefabIsATemplateThatNeverLives) {
  SceneFixture f;
  const SceneObject* panel = f.engine->LoadPrefab("prefabs/panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(f.engine->LoadPrefab("prefabs/panel"), panel) << "cached";
  EXPECT_EQ(f.engine->FindObject("Panel"), nullptr);
  // Passing true asks for inactive objects too, so the template is left out of searches altogether
  // and not merely hidden by being inactive.
  EXPECT_TRUE(f.engine->FindAll<Widget>(true).empty());
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_FALSE(panel->GetComponent<Widget>()->created);

  // Each failed load returns null and adds a warning; the good loads above add none, so the total
  // is two.
  EXPECT_EQ(f.engine->LoadPrefab("prefabs/none"), nullptr);
  EXPECT_EQ(f.engine->LoadPrefab("../scenes/first"), nullptr);
  EXPECT_EQ(f.diagnostics.warnings.size(), 2u);
}

// The engine keeps a parsed scene or prefab file only for a later load of the same text: a file
// changed on disk between two loads is read again.
TEST(Prefabs, AFileChangedBetweenLoadsIsReadAgain) {
  ::test::TempDir content;
  std::filesystem::create_directories(content / "prefabs");
  TypeRegistry types;
  types.Add<Widget>("Widget");
  EngineConfig config;
  config.contentDir = content.path();
  Engine engine(std::move(config), types);
  // Each step changes at most one side: step 2 repeats step 1, step 3 changes only the prefab
  // file, step 4 only the scene text, step 5 the prefab again. The counts all have one digit, so
  // the file keeps its length and a comparison of sizes alone would miss the change.
  struct Step {
    int count;         // the prefab's
    std::string name;  // the instance's, in the scene's text
  } const steps[] = {{1, "A"}, {1, "A"}, {7, "A"}, {7, "B"}, {2, "B"}};
  for (const Step& s : steps) {
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before the engine reads it.
    std::ofstream(content / "prefabs/crate.json")
        << R"({"name": "Crate", "components": [{"type": "Widget", "count": )" << s.count << "}]}";
    const LoadResult r = engine.LoadSceneFromText(
        R"([{"prefab": "prefabs/crate", "name": ")" + s.name + R"("}])", "scenes/test.json");
    ASSERT_TRUE(r.ok) << r.error.ToString();
    const SceneObject* crate = engine.FindObject(s.name);
    ASSERT_NE(crate, nullptr) << s.name;
    EXPECT_EQ(crate->GetComponent<Widget>()->count, s.count) << s.name;
  }
}

TEST(Resources, PathsStayInsideTheResourceFolder) {
  SceneFixture f;
  struct Case {
    const char* path;
    const char* ext;
    bool found;
  };
  // The extension is added only when the path lacks it. A path with ".." is refused even where it
  // would lead back inside the folder, and so are absolute and empty paths.
  const Case cases[] = {
      {"prefabs/panel", ".json", true},
      {"prefabs/panel.json", ".json", true},
      {"prefabs/panel", ".wav", false},
      {"prefabs/none", ".json", false},
      {"../scenes/first", ".json", false},
      {"prefabs/../prefabs/panel", ".json", false},
      {"/etc/passwd", "", false},
      {"", ".json", false},
      {"prefabs", "", false},  // a folder is not a resource
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.engine->ResolveResource(c.path, c.ext).has_value(), c.found) << c.path << c.ext;
}

TEST(Resources, SymlinksMayNotLeaveTheFolder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time apart; the removal below clears what an
  // earlier run with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("core_res_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "content/resources");
  std::ofstream(root / "secret.json") << "{}";
  std::ofstream(root / "content/resources/inside.json") << "{}";
  fs::create_symlink(root / "secret.json", root / "content/resources/escape.json");
  // This link ends inside the folder and must resolve: what counts is where a link leads, not that
  // it is one.
  fs::create_symlink(root / "content/resources/inside.json", root / "content/resources/alias.json");

  TypeRegistry types;
  EngineConfig config;
  config.contentDir = root / "content";
  Engine engine(std::move(config), types);
  EXPECT_TRUE(engine.ResolveResource("inside", ".json"));
  EXPECT_TRUE(engine.ResolveResource("alias", ".json"));
  EXPECT_FALSE(engine.ResolveResource("escape", ".json"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace engine::testing
