// A symlink inside the content folder whose target lies outside it is refused by every loader,
// as if the file were not there; the same symlink pointing inside the folder is followed.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/media_world.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Loader {
  const char* label;
  const char* file;      // content-relative, written outside and linked in
  const char* contents;  // a valid file of its kind, or "@" and a file of the game's content
  const char* object;    // a scene object that loads it
  const char* refused;   // part of the load error when the link leads outside
};

const Loader kLoaders[] = {
    {"Clip", "anim/door.clip.json",
     R"({"name": "door", "curves": [{"property": "localEulerAngles.y", "keys": [[0, 0], [0.5, 90]]}]})",
     R"({"name": "A", "components": [{"type": "ClipAnimation", "clips": ["anim/door.clip.json"]}]})",
     "anim/door.clip.json: cannot open the clip file"},
    {"Controller", "anim/walk.controller.json",
     R"({"parameters": [], "states": [{"name": "idle"}]})",
     R"({"name": "A", "components": [{"type": "AnimationController",
                                      "controller": "anim/walk.controller.json"}]})",
     "anim/walk.controller.json: cannot open the file"},
    {"Material", "materials/red.mat.json", R"({"color": [1, 0, 0]})",
     R"({"name": "A", "components": [{"type": "MeshRenderer", "mesh": "cube",
                                      "material": "materials/red.mat.json"}]})",
     "materials/red.mat.json: cannot open the material file"},
    {"Model", "models/cone.glb", "@models/feedback/sight_cone.glb",
     R"({"name": "A", "components": [{"type": "Model", "file": "models/cone.glb"}]})",
     "models/cone.glb: cannot open the model file"},
    {"Prefab", "prefabs/crate.json", R"({"name": "Crate"})", R"({"prefab": "prefabs/crate"})",
     "no prefab 'prefabs/crate'"},
};

class ResourceSymlink : public ::testing::TestWithParam<Loader> {
 protected:
  // Writes the file outside the content folder and links it in; returns the scene's load.
  engine::LoadResult LoadThroughLink(bool linkLeadsOutside) {
    const Loader& l = GetParam();
    const fs::path target = linkLeadsOutside ? outside_ / l.file : world_.content / "kept" / l.file;
    fs::create_directories(target.parent_path());
    if (l.contents[0] == '@')
      fs::copy_file(fs::path(BURGLAR_CONTENT_DIR) / (l.contents + 1), target);
    else
      std::ofstream(target) << l.contents;
    const fs::path link = world_.content / l.file;
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    return world_.engine->LoadSceneFromText(std::string(R"({"objects": [)") + l.object + "]}",
                                            "probe.json");
  }

  test::TempDir outside_;
  test::MediaWorld world_;
};

TEST_P(ResourceSymlink, ALinkOutOfTheContentFolderIsRefused) {
  const engine::LoadResult r = LoadThroughLink(true);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.ToString().find(GetParam().refused), std::string::npos) << r.error.ToString();
}

TEST_P(ResourceSymlink, ALinkThatStaysInsideIsFollowed) {
  const engine::LoadResult r = LoadThroughLink(false);
  EXPECT_TRUE(r.ok) << r.error.ToString();
}

INSTANTIATE_TEST_SUITE_P(EveryLoader, ResourceSymlink, ::testing::ValuesIn(kLoaders),
                         [](const ::testing::TestParamInfo<Loader>& param_info) {
                           return std::string(param_info.param.label);
                         });

// Resources found by name at run time (sounds, prefab resources, pictures) go through the same
// resolver: a link out of resources/ names nothing.
TEST(ResourceSymlink, RunTimeResourcesRefuseALinkOutOfTheResourcesFolder) {
  test::TempDir outside;
  test::MediaWorld w;
  for (const char* name : {"Sounds/bell.wav", "prefabs/auction.json", "ui/logo.png"}) {
    SCOPED_TRACE(name);
    const fs::path target = outside / name;
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "x";
    const fs::path link = w.content / "resources" / name;
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    EXPECT_FALSE(w.engine->ResolveResource(name, ""));
    // The content folder's own resolver refuses it as well.
    EXPECT_FALSE(w.engine->ResolveResource(std::string("resources/") + name, "",
                                           engine::ResourceFolder::Content));
  }
  EXPECT_EQ(w.engine->LoadPrefab("prefabs/auction"), nullptr);
}

}  // namespace
