// Model: a glTF file shown as scene objects below the object that names it.
#include <string>

#include <gtest/gtest.h>

#include "engine/model/model.h"
#include "engine/render/renderer.h"
#include "tests/support/media_world.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own world, with the figure copied into the content folder before any scene is
// loaded, since a Model's file is named relative to that folder.
struct ModelWorld : test::MediaWorld {
  ModelWorld() {
    fs::create_directories(content / "models");
    // With no options given, copy_file fails if the target exists, so this relies on starting with
    // a content folder that has no figure yet.
    fs::copy_file(fs::path(BURGLAR_TEST_DATA_DIR) / "models/figure.glb",
                  content / "models/figure.glb");
  }
  // The name is spliced into the JSON unescaped, so it must hold no quotes or backslashes. Layer 9
  // is set on Dog alone; finding it on Arm shows that nodes take over their owner's layer.
  engine::LoadResult Load(const std::string& file) {
    return engine->LoadSceneFromText(
        R"({"objects": [{"name": "Dog", "layer": 9, "components": [{"type": "Model", "file": ")" +
            file + R"("}]}]})",
        "level2.json");
  }
};

TEST(Model, BecomesSceneObjectsInTheShapeOfItsNodeTree) {
  ModelWorld w;
  ASSERT_TRUE(w.Load("models/figure.glb").ok);
  engine::SceneObject* dog = w.engine->FindObject("Dog");
  ASSERT_NE(dog, nullptr);
  ASSERT_EQ(dog->transform().childCount(), 2);
  EXPECT_EQ(dog->transform().GetChild(0)->object().name(), "Figure");
  EXPECT_EQ(dog->transform().GetChild(1)->object().name(), "Lamp");
  engine::Transform* arm = dog->transform().Find("Figure/Body/Arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_EQ(arm->object().layer(), 9);
  EXPECT_NEAR(arm->localPosition().x, -0.6f, 1e-5f);
  // Addresses are compared, so FindNode must return the very object in the tree and not one that
  // merely has the same name.
  EXPECT_EQ(&arm->object(), dog->GetComponent<engine::Model>()->FindNode("Arm"));

  auto* body = dog->transform().Find("Figure/Body")->object().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(body, nullptr);
  // Mesh and image names begin with the model's path as the scene wrote it, followed by '#' and
  // the part within the file.
  EXPECT_EQ(body->mesh(), "models/figure.glb#0.0");
  EXPECT_FLOAT_EQ(body->material().color.r, 0.8f);
  EXPECT_TRUE(body->material().texture.empty());
  auto* painted = arm->object().GetComponent<engine::MeshRenderer>();
  ASSERT_NE(painted, nullptr);
  EXPECT_EQ(painted->material().texture, "models/figure.glb#image0");
  EXPECT_EQ(
      dog->transform().Find("Figure/Body/Head")->object().GetComponent<engine::MeshRenderer>(),
      nullptr);
}

// Dog already has its nodes when it is cloned. If the copy's Model built them again beside the
// copied ones, the child count would be 4 after the frame, not 2.
TEST(Model, ACopyKeepsOneSetOfNodes) {
  ModelWorld w;
  ASSERT_TRUE(w.Load("models/figure.glb").ok);
  engine::SceneObject& copy = w.engine->Clone(*w.engine->FindObject("Dog"));
  w.Frames(1);
  EXPECT_EQ(copy.transform().childCount(), 2);
  ASSERT_NE(copy.transform().Find("Figure/Body/Arm"), nullptr);
  // The copy's lookup must lead to its own Arm, not to the one below the original Dog.
  EXPECT_EQ(copy.GetComponent<engine::Model>()->FindNode("Arm"),
            &copy.transform().Find("Figure/Body/Arm")->object());
}

TEST(Model, AFileThatDoesNotLoadFailsTheSceneLoad) {
  struct Case {
    std::string file;
    std::string message;
  } const cases[] = {
      {"models/none.glb", "models/none.glb: cannot open the model file"},
      {"models/bad.glb", "models/bad.glb: "},
      {"../figure.glb", "not a .glb or .gltf file inside the content folder"},
      {"models/figure.json", "not a .glb or .gltf file"},
  };
  for (const Case& c : cases) {
    ModelWorld w;
    // This file has an accepted extension, so it passes the check on the name and fails only when
    // its contents are read.
    w.Write("models/bad.glb", "glTF but not really");
    engine::LoadResult r = w.Load(c.file);
    ASSERT_FALSE(r.ok) << c.file;
    EXPECT_NE(r.error.ToString().find("field 'Model.file'"), std::string::npos)
        << r.error.ToString();
    EXPECT_NE(r.error.ToString().find(c.message), std::string::npos) << r.error.ToString();
  }
}

// A prefab's model that the including file overrides is never read: a prefab naming a file that
// does not load still makes a good instance, and a bad override is told at the override.
TEST(Model, OnlyTheFileAnOverrideLeavesIsRead) {
  struct Case {
    std::string prefabFile, overrideFile;
    bool loads;
  } const cases[] = {
      {"models/bad.glb", "models/figure.glb", true},
      {"models/figure.glb", "models/bad.glb", false},
  };
  for (const Case& c : cases) {
    ModelWorld w;
    w.Write("models/bad.glb", "glTF but not really");
    // The prefab keeps its Model on a child, Body, so the override has to go by child name, then
    // component type, then field.
    w.Write("prefabs/pet.json", R"({"name": "Pet", "children": [{"name": "Body", "components": [
                                    {"type": "Model", "file": ")" +
                                    c.prefabFile + R"("}]}]})");
    const engine::LoadResult r = w.engine->LoadSceneFromText(
        R"({"objects": [{"prefab": "prefabs/pet", "name": "Dog",
            "overrides": {"Body": {"components": {"Model": {"file": ")" +
            c.overrideFile + R"("}}}}}]})",
        "level2.json");
    ASSERT_EQ(r.ok, c.loads) << c.overrideFile << ": " << r.error.ToString();
    if (c.loads) {
      // The first Body is the prefab's child and the second is a node of the figure.
      EXPECT_NE(w.engine->FindObject("Dog")->transform().Find("Body/Figure/Body/Arm"), nullptr);
    } else {
      EXPECT_EQ(r.error.file, "level2.json") << r.error.ToString();
      // The overrides stand on the second line of the scene text, so the error points there and
      // not into the prefab, whose own file is good in this case.
      EXPECT_EQ(r.error.line, 2u) << r.error.ToString();
      EXPECT_NE(r.error.ToString().find("models/bad.glb: "), std::string::npos)
          << r.error.ToString();
    }
  }
}

}  // namespace
