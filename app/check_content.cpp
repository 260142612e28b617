/*
 * Checks the content in two stages that feed one problem count. First each scene and prefab file
 * goes through CheckFile, with equal load errors merged into one; then the sounds, models, auction
 * screen and scenes are loaded and held against the game's rules. The second stage collects
 * ContentProblem entries, printed after the load errors. The count decides between status 0 and 1,
 * while warnings are printed without affecting it.
 */
#include "app/check_content.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/content_rules.h"
#include "app/model_rules.h"
#include "app/offline_engine.h"
#include "engine/audio/audio_clip.h"
#include "engine/nav/navigation_world.h"
#include "game/auction/swipe_objects.h"

namespace burglar {

namespace fs = std::filesystem;

namespace {

// Every prefab file: content/prefabs and content/resources/prefabs, in name order.
std::vector<fs::path> PrefabFiles(const fs::path& contentDir) {
  std::vector<fs::path> files;
  for (const fs::path& folder : {contentDir / "prefabs", contentDir / "resources" / "prefabs"}) {
    std::error_code ec;
    // A missing folder is skipped rather than reported, so content with only one of the two still
    // checks.
    if (!fs::is_directory(folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        files.push_back(entry.path());
      }
    }
  }
  // Directory iteration has no set order; sorting keeps the report the same from one machine to
  // another.
  std::sort(files.begin(), files.end());
  return files;
}

// The lot names of the auction screen: the children of its carousel.
std::set<std::string> AuctionLots(engine::Engine& engine, std::vector<ContentProblem>& problems) {
  // Walks the prefab with an explicit stack and gathers the names in a set, so lots sharing a name
  // appear once. A screen that fails to load, or that has no lots, is reported here and yields an
  // empty set.
  std::set<std::string> lots;
  const engine::SceneObject* screen = engine.LoadPrefab("prefabs/auction");
  if (!screen) {
    problems.push_back({"resources/prefabs/auction.json", "", "the auction screen does not load"});
    return lots;
  }
  std::vector<const engine::Transform*> open = {&screen->transform()};
  while (!open.empty()) {
    const engine::Transform* t = open.back();
    open.pop_back();
    // Only direct children of the carousel count as lots; deeper objects are still visited in case
    // they carry a carousel of their own.
    if (t->object().GetComponent<game::auction::SwipeObjects>())
      for (const engine::Transform* lot : t->children()) lots.insert(lot->object().name());
    for (const engine::Transform* child : t->children()) open.push_back(child);
  }
  if (lots.empty())
    problems.push_back({"resources/prefabs/auction.json", "", "the auction screen offers no lots"});
  return lots;
}

// Every clip the game's code plays has a file under resources/Sounds.
void CheckPlayedClips(const engine::Engine& engine, std::vector<ContentProblem>& problems) {
  for (const std::string& clip : PlayedClipNames()) {
    const std::string label = "resources/Sounds/" + clip + ".wav";
    const auto file = engine.ResolveResource("Sounds/" + clip, ".wav");
    // A missing file and one that does not decode are told apart, since each needs a different
    // repair.
    if (!file) {
      problems.push_back({label, "", "no clip file for a sound the game plays"});
    } else if (const engine::AudioClipResult loaded = engine::LoadWavFile(*file); !loaded) {
      // The game plays on without it (silence and a warning); the content is still wrong.
      problems.push_back({label, "", "the clip does not decode: " + loaded.error});
    }
  }
}

}  // namespace

int RunCheckContent(const fs::path& folder, std::ostream& out, std::ostream& err) {
  std::optional<OfflineEngine> offline;
  // Status 2 means the check could not start, as distinct from 1 for content with problems.
  if (!OpenOfflineEngine(folder, err, offline)) return 2;
  engine::Engine& eng = offline->engine();
  const fs::path& contentDir = offline->contentDir();
  std::error_code ec;

  std::vector<fs::path> files;
  // The build list is taken as written; a scene it names that does not exist is caught by the file
  // test in the loop.
  for (const std::string& scene : BuildList()) files.push_back(contentDir / scene);
  for (fs::path& prefab : PrefabFiles(contentDir)) files.push_back(std::move(prefab));

  int problems = 0;
  // A fault in a prefab fails every file that includes it: it is told once, with the files it
  // was met through.
  std::vector<std::string> loadErrors;
  std::map<std::string, std::vector<std::string>> includers;
  for (const fs::path& file : files) {
    const std::string shown = file.lexically_relative(contentDir).generic_string();
    if (!fs::is_regular_file(file, ec)) {
      out << shown << ": file not found\n";
      ++problems;
      continue;
    }
    engine::LoadResult result = eng.CheckFile(file);
    if (result) continue;
    // Files are named from the content folder, as the game names them.
    const fs::path where(result.error.file);
    // Done before the error is turned into text, because that text is the key for merging and its
    // file name is compared with the shown path. A path with no relative form stays as it is.
    if (where.is_absolute() && !where.lexically_relative(contentDir).empty())
      result.error.file = where.lexically_relative(contentDir).generic_string();
    const std::string error = result.error.ToString();
    // If a broken prefab is also included by two scenes, three files give the same text: one entry
    // is made, and the two scenes are listed under it. The separate vector keeps the order of
    // discovery, which the map would lose by sorting on the text.
    auto [it, added] = includers.try_emplace(error);
    if (added) loadErrors.push_back(error);
    // The file at fault is not listed as including itself.
    if (result.error.file != shown) it->second.push_back(shown);
  }
  for (const std::string& error : loadErrors) {
    out << error;
    const std::vector<std::string>& through = includers[error];
    // Two includers print as " (included from a, b)"; with none, neither the opening nor the
    // closing bracket is written.
    for (size_t i = 0; i < through.size(); ++i)
      out << (i == 0 ? " (included from " : ", ") << through[i];
    out << (through.empty() ? "" : ")") << "\n";
    ++problems;
  }
  // What the game expects of the scenes that loaded: each is loaded live, without running.
  std::vector<ContentProblem> found;
  CheckPlayedClips(eng, found);
  CheckModelFiles(eng, contentDir, found);
  const std::set<std::string> lots = AuctionLots(eng, found);
  // A failed load needs no report here, as AuctionLots has already made one.
  if (const engine::SceneObject* screen = eng.LoadPrefab("prefabs/auction"))
    CheckClipsBelow(*screen, "resources/prefabs/auction.json", found);
  offline->ForEachScene([&](int scene, const std::string& shown, const engine::LoadResult& loaded) {
    if (!loaded) return;  // reported above
    // A scene without a navigation world, or with an empty problem text, passes.
    if (const auto* nav = eng.Get<engine::NavigationWorld>(); nav && !nav->bakeProblem().empty())
      found.push_back({shown, "",
                       "the navigation mesh bake beside it is " + nav->bakeProblem() +
                           ", so every load builds the mesh (run `burglar bake-navmesh`)"});
    // Scene 0 is the launch scene and has its own rules; only levels are checked against the
    // auction's lot names.
    if (scene == 0)
      CheckLaunchScene(eng, shown, found);
    else
      CheckLevelScene(eng, shown, lots, found);
    CheckSceneClips(eng, shown, found);
  });
  for (const ContentProblem& p : found) out << p.ToString() << "\n";
  problems += static_cast<int>(found.size());

  // Printed on success as well, so "content ok" can follow warnings.
  for (const std::string& warning : offline->diagnostics().warnings) {
    out << "warning: " << warning << "\n";
  }
  if (problems == 0) {
    out << "content ok: " << files.size() << " files checked\n";
    return 0;
  }
  // The file count is that of the files listed, including any not found.
  out << problems << (problems == 1 ? " problem" : " problems") << " found (" << files.size()
      << " files checked)\n";
  return 1;
}

}  // namespace burglar
