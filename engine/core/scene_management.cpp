// Scene loading, prefab templates and resource paths.
#include <filesystem>

#include "engine/core/content_path.h"
#include "engine/core/engine_internals.h"
#include "engine/core/scene_loader.h"

namespace engine {
namespace {

using EI = EngineInternals;

// The name is the label's last path part without its final extension, so "scenes/Level1.json"
// gives "Level1".
std::string SceneNameOf(const std::string& label) {
  return std::filesystem::path(label).stem().string();
}

// Replaces the world's scene with `tree`: everything not kept across loads is destroyed, then
// the new objects enter the world and their OnCreate/OnEnable run.
void SwapScene(Engine::Impl& m, ObjectTree& tree, int index, const std::string& label) {
  // Only roots are tested, so a kept root also spares its children, and a child is never asked
  // about being kept on its own. The size is read again on each pass, so the loop holds up if the
  // list grows meanwhile.
  for (std::size_t i = 0; i < m.objects.size(); ++i) {
    SceneObject& o = *m.objects[i];
    if (!o.transform().parent() && !EI::Kept(o)) EI::DestroyNow(m, o);
  }
  EI::FreeDestroyed(m);
  for (std::size_t i = 0; i < m.subsystems.size(); ++i) m.subsystems[i].second->OnSceneUnloaded();

  // These handles are copied before AdoptTree receives the tree, because that call may change its
  // lists and the roots are still needed for the sync loop below.
  std::vector<Ref<SceneObject>> roots(tree.roots.begin(), tree.roots.end());
  EI::AdoptTree(m, tree);
  // Index, name and file are set before SyncSubtree, so whatever runs from there already sees the
  // new scene as the current one.
  m.sceneIndex = index;
  m.sceneName = SceneNameOf(label);
  m.sceneFile = std::move(m.loadingFile);
  // A moved-from path holds an unspecified value; clearing it makes sure no old path is left for
  // the next load.
  m.loadingFile.clear();
  if (m.services.trace) m.services.trace->Scene(index, m.sceneName);
  // Code run for one root may destroy a later one, so each handle is resolved just before use and
  // an empty one is skipped.
  for (const Ref<SceneObject>& r : roots)
    if (SceneObject* o = r.get()) EI::SyncSubtree(m, *o);
  for (std::size_t i = 0; i < m.subsystems.size(); ++i)
    m.subsystems[i].second->OnSceneLoaded(index);
}

}  // namespace

// The file is read and built into a separate tree first, and the world is swapped only once that
// has succeeded. Any failure therefore leaves the current scene running. With three scenes in the
// build list, indexes 0 to 2 pass, while -1 and 3 are refused with a warning.
LoadResult Engine::LoadSceneNow(int index) {
  Impl& m = *impl_;
  if (index < 0 || index >= sceneCount()) {
    LoadError e{"", "", "",
                "scene " + std::to_string(index) + " is not in the build list of " +
                    std::to_string(sceneCount())};
    m.services.diagnostics->Warn(e.ToString());
    return LoadResult::Fail(e);
  }
  const std::string& label = m.config.buildList[static_cast<std::size_t>(index)];
  std::string text;
  const std::filesystem::path file = m.config.contentDir / label;
  if (!ReadTextFile(file, text)) return LoadResult::Fail({label, "", "", "cannot read the file"});
  ObjectTree tree;
  LoadResult r = LoadObjectTree(*this, text, label, tree);
  if (!r) return r;
  m.loadingFile = file;
  SwapScene(m, tree, index, label);
  return r;
}

// The index is stored as given and not compared with the build list. The label serves both for
// messages and as the source of the scene name.
LoadResult Engine::LoadSceneFromText(std::string_view json, std::string label, int index) {
  Impl& m = *impl_;
  ObjectTree tree;
  LoadResult r = LoadObjectTree(*this, json, label, tree);
  if (!r) return r;
  // Text has no file behind it, so SwapScene must find this empty and leave the scene file empty
  // too.
  m.loadingFile.clear();
  SwapScene(m, tree, index, label);
  return r;
}

// Builds the objects into a local tree that is dropped on return, so the file gets the same checks
// as a real load without SwapScene touching the world. Messages keep the path as the caller wrote
// it, even when it is resolved against the content folder.
LoadResult Engine::CheckFile(const std::filesystem::path& file) {
  const std::string label = file.generic_string();
  const std::filesystem::path full = file.is_absolute() ? file : impl_->config.contentDir / file;
  std::string text;
  if (!ReadTextFile(full, text)) return LoadResult::Fail({label, "", "", "cannot read the file"});
  ObjectTree tree;
  return LoadObjectTree(*this, text, label, tree);
}

// Results are cached under the path exactly as spelled, and failures are cached too, as a null
// tree. A second request for a missing prefab thus returns null without another read or warning,
// until ForgetLoadedFiles empties the cache.
const SceneObject* Engine::LoadPrefab(std::string_view path) {
  Impl& m = *impl_;
  const std::string key(path);
  if (auto it = m.prefabs.find(key); it != m.prefabs.end())
    return it->second && !it->second->roots.empty() ? it->second->roots.front() : nullptr;

  std::unique_ptr<ObjectTree> tree;
  if (auto file = ResolveResource(path, ".json")) {
    std::string text;
    const std::string label = "resources/" + key + ".json";
    tree = std::make_unique<ObjectTree>();
    LoadResult r = ReadTextFile(*file, text)
                       ? LoadObjectTree(*this, text, label, *tree)
                       : LoadResult::Fail({label, "", "", "cannot read the file"});
    // Zero roots fail here as well as two or more, which is what makes the unchecked front() below
    // valid.
    if (r && tree->roots.size() != 1)
      r = LoadResult::Fail({label, "", "", "a prefab holds one root object"});
    if (!r) {
      m.services.diagnostics->Warn("prefab not loaded: " + r.error.ToString());
      tree.reset();
    } else {
      for (auto& o : tree->objects) EI::MarkTemplate(*o);
    }
  } else {
    m.services.diagnostics->Warn("no prefab resource '" + key + "'");
  }
  // Taken before the move: moving the unique_ptr leaves the tree at the same address, so the
  // pointer stays good while the cache holds the tree.
  const SceneObject* root = tree ? tree->roots.front() : nullptr;
  m.prefabs[key] = std::move(tree);
  return root;
}

// Pointers obtained from LoadPrefab must not be used after this call; ask for the prefab again.
// Cached failures are dropped as well, so those files get a new try.
void Engine::ForgetLoadedFiles() {
  Impl& m = *impl_;
  m.prefabs.clear();  // templates only: clones made from them are objects of their own
  m.documents.clear();
  for (std::size_t i = 0; i < m.subsystems.size(); ++i) m.subsystems[i].second->ForgetFiles();
}

std::optional<std::filesystem::path> Engine::ResolveResource(std::string_view path,
                                                             std::string_view extension,
                                                             ResourceFolder folder) const {
  const std::filesystem::path& content = impl_->config.contentDir;
  return ResolveInside(folder == ResourceFolder::Resources ? content / "resources" : content, path,
                       extension);
}

}  // namespace engine
