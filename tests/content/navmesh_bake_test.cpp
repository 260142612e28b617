// The baked navigation meshes beside the scene files: loads take them, they are the meshes the
// scenes build, and a stale, missing or damaged bake is built at load, reported once and
// reported by check-content until `burglar bake-navmesh` writes it again.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/bake_navmesh.h"
#include "app/check_content.h"
#include "app/engine_setup.h"
#include "engine/log/game_log.h"
#include "engine/nav/navigation_world.h"
#include "engine/storage/memory_settings.h"
#include "tests/support/game_run.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::NavigationWorld;
using Source = NavigationWorld::MeshSource;

// An engine over a content folder, as the game makes it.
struct ContentEngine {
  // Members are destroyed in reverse order. The engine is given pointers to the diagnostics and
  // settings and a reference to the types, so these stand before the game and outlive it.
  engine::RecordingDiagnostics diagnostics;
  engine::MemorySettings settings;
  std::unique_ptr<engine::TypeRegistry> types = burglar::CreateTypeRegistry();
  burglar::GameEngine game;

  explicit ContentEngine(const fs::path& content) {
    engine::Services services;
    services.diagnostics = &diagnostics;
    services.settings = &settings;
    game = burglar::CreateEngine(*types, services, content);
  }
  ~ContentEngine() {
    // The engine goes first and the statics are reset after it, so that nothing the old game
    // leaves there reaches the next engine in the same process.
    game = {};
    test::ResetGameStatics();
  }
  NavigationWorld& nav() { return *game.engine->Get<NavigationWorld>(); }
  // Warnings are recognised by their wording, so the phrase must stay in step with the one the
  // engine logs. Each warning adds 0 or 1, however often it holds the phrase.
  int BakeWarnings() const {
    int n = 0;
    for (const std::string& w : diagnostics.warnings)
      n += w.find("navigation mesh bake") != std::string::npos;
    return n;
  }
};

// Paths between a few points of the level, corner by corner.
std::vector<glm::vec3> SomePaths(const NavigationWorld& nav) {
  std::vector<glm::vec3> corners;
  const glm::vec3 points[] = {{-3, 0, -4}, {5, 0, 9}, {-6, 0, 3}, {0, 0, 0}, {6, 0, 2}};
  // All 25 ordered pairs are asked for, a point with itself included, and the corners are joined
  // in a fixed order. Two lists from the same level can therefore be compared directly.
  for (glm::vec3 a : points)
    for (glm::vec3 b : points) {
      const std::vector<glm::vec3> path = nav.FindPath(a, b);
      corners.insert(corners.end(), path.begin(), path.end());
    }
  return corners;
}

// Runs a command of the program in this process and returns what it wrote, standard output first
// and errors after it. The statics are reset because the command may leave game state behind.
std::string RunCommand(int (*command)(const fs::path&, std::ostream&, std::ostream&),
                       const fs::path& c, int* status = nullptr) {
  std::ostringstream out, err;
  const int s = command(c, out, err);
  if (status) *status = s;
  test::ResetGameStatics();
  return out.str() + err.str();
}

TEST(NavMeshBake, EveryLevelLoadsTheMeshItsSceneBuilds) {
  ContentEngine e(BURGLAR_CONTENT_DIR);
  for (int level = 1; level <= burglar::kLastScene; ++level) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(e.game.engine->LoadSceneNow(level));
    EXPECT_EQ(e.nav().meshSource(), Source::kBake) << e.nav().bakeProblem();
    // The paths must be taken before Rebuild, which replaces the loaded mesh with one built from
    // the scene.
    const std::vector<glm::vec3> baked = SomePaths(e.nav());
    // Two empty lists would also be equal, so the comparison below means something only if paths
    // were found.
    EXPECT_FALSE(baked.empty());
    ASSERT_TRUE(e.nav().Rebuild());
    EXPECT_EQ(e.nav().meshSource(), Source::kBuilt);
    EXPECT_EQ(SomePaths(e.nav()), baked);
  }
  // One engine loads all the levels, so this single count covers every load above.
  EXPECT_EQ(e.BakeWarnings(), 0);
}

TEST(NavMeshBake, AStaleMissingOrDamagedBakeIsBuiltReportedAndWrittenAgain) {
  // Each case damages a copy of the content in its own way and names the word by which the load
  // and check-content must both describe it.
  struct Case {
    const char* label;
    void (*spoil)(const fs::path& content);
    const char* problem;
  };
  const Case cases[] = {
      {"stale",
       [](const fs::path& content) {
         const fs::path file = content / "scenes/level1.json";
         // The temporary stream is closed at the end of this statement, before the same file is
         // opened for writing. Only the scene changes; its bake stays as it was and no longer
         // fits.
         nlohmann::json scene = nlohmann::json::parse(std::ifstream(file));
         scene["objects"][1]["floorPlan"]["furniture"][0]["at"] = {-6.0, 4.4};
         std::ofstream(file) << scene.dump(1);
       },
       "stale"},
      {"missing", [](const fs::path& content) { fs::remove(content / "scenes/level1.navmesh"); },
       "missing"},
      {"truncated",
       [](const fs::path& content) {
         fs::resize_file(content / "scenes/level1.navmesh",
                         fs::file_size(content / "scenes/level1.navmesh") - 7);
       },
       "damaged"},
      {"flipped byte",
       [](const fs::path& content) {
         // Opening for both reading and writing keeps the file's content, so one byte changes and
         // the length does not. The case needs the bake to hold a different value at that offset.
         std::fstream f(content / "scenes/level1.navmesh",
                        std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(200);
         f.put('\x5a');
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    const fs::path content = dir / "content";
    // The cases write to the content, so each one starts from a fresh copy.
    fs::copy(BURGLAR_CONTENT_DIR, content, fs::copy_options::recursive);
    c.spoil(content);
    {
      // The inner block ends this engine before the commands run, since they reset the statics
      // that a live game would share.
      ContentEngine e(content);
      ASSERT_TRUE(e.game.engine->LoadSceneNow(1));
      EXPECT_EQ(e.nav().meshSource(), Source::kBuilt);
      EXPECT_NE(e.nav().bakeProblem().find(c.problem), std::string::npos) << e.nav().bakeProblem();
      // The problem is reported once, and the level stays playable on the mesh built in place of
      // the bake.
      EXPECT_EQ(e.BakeWarnings(), 1);
      EXPECT_FALSE(e.nav().FindPath({-3, 0, -4}, {5, 0, 9}).empty());
    }
    int status = 0;
    const std::string report = RunCommand(burglar::RunCheckContent, content, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(report.find("scenes/level1.json: the navigation mesh bake beside it is " +
                          std::string(c.problem)),
              std::string::npos)
        << report;

    // The first run repairs the bake and the second finds nothing to do, so a bake just written
    // must be recognised as current.
    EXPECT_NE(RunCommand(burglar::RunBakeNavmesh, content).find("scenes/level1.navmesh: written"),
              std::string::npos);
    EXPECT_NE(
        RunCommand(burglar::RunBakeNavmesh, content).find("scenes/level1.navmesh: up to date"),
        std::string::npos);
    EXPECT_NE(RunCommand(burglar::RunCheckContent, content, &status).find("content ok"),
              std::string::npos);
    ContentEngine again(content);
    ASSERT_TRUE(again.game.engine->LoadSceneNow(1));
    EXPECT_EQ(again.nav().meshSource(), Source::kBake);
    EXPECT_EQ(again.BakeWarnings(), 0);
  }
}

// The text carries the name of a real level that has a bake. A scene from text must neither take
// that bake nor complain that it does not fit.
TEST(NavMeshBake, ASceneLoadedFromTextIsBuiltWithoutAWord) {
  ContentEngine e(BURGLAR_CONTENT_DIR);
  ASSERT_TRUE(e.game.engine->LoadSceneFromText(
      R"({"objects": [{"name": "Floor", "static": true,
          "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})",
      "scenes/level1.json", 1));
  EXPECT_EQ(e.nav().meshSource(), Source::kBuilt);
  EXPECT_EQ(e.nav().bakeProblem(), "");
  EXPECT_EQ(e.BakeWarnings(), 0);
}

}  // namespace
