/*
 * Looks for faults in model content and appends them to the caller's list, carrying on after each
 * one. CheckModelFiles tries to load every model file under the content folder. CheckSceneClips
 * works on the objects already in the engine, passing each root through CheckClipsBelow to
 * CheckController. There the clips a controller's states name, and the nodes those clips animate,
 * are looked up in the models on or below its object.
 */
#include "app/model_rules.h"

#include <algorithm>
#include <set>
#include <string_view>

#include <fmt/format.h>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/model/model.h"
#include "engine/model/model_system.h"

namespace burglar {

namespace fs = std::filesystem;

namespace {

// The clip names the states of a controller play, with the state naming each.
std::vector<std::pair<std::string, std::string>> NamedClips(
    const engine::AnimationControllerAsset& a) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const engine::AnimatorState& s : a.states) {
    // A state with a blend yields one pair for each motion and its own clip is ignored; a state
    // with neither yields nothing.
    if (!s.blend.empty()) {
      for (const engine::BlendMotion& m : s.blend) out.emplace_back(s.name, m.clip);
    } else if (!s.clip.empty()) {
      out.emplace_back(s.name, s.clip);
    }
  }
  return out;
}

void CheckController(const engine::AnimationController& c, const std::string& file,
                     std::vector<ContentProblem>& problems) {
  const engine::AnimationControllerAsset* asset = c.controller();
  if (!asset) return;
  std::vector<const engine::Model*> models;
  // Models without an asset are dropped here, because the node search below dereferences asset()
  // unchecked.
  for (const engine::Model* m : c.object().GetComponentsInChildren<engine::Model>(true))
    if (m->asset()) models.push_back(m);
  const std::string where = c.object().path();
  // Lives for one controller: two states playing the same missing clip give one problem, naming
  // the first state, while a second controller reports it again.
  std::set<std::string> reported;
  for (const auto& [state, clipName] : NamedClips(*asset)) {
    const engine::Model* provider = nullptr;
    const engine::ModelClip* clip = nullptr;
    for (const engine::Model* m : models)
      if ((clip = m->FindClip(clipName))) {
        provider = m;
        break;
      }
    if (!clip) {
      if (reported.insert("clip " + clipName).second)
        problems.push_back(
            {file, where,
             fmt::format("controller {}: state '{}' plays clip '{}', which no model on the "
                         "object or below it provides",
                         asset->source, state, clipName)});
      continue;
    }
    for (const engine::ModelChannel& ch : clip->channels) {
      // The node may be in any of the models, not just the clip's provider: a clip from one model
      // may move a node that only another has.
      bool found = std::any_of(models.begin(), models.end(), [&](const engine::Model* m) {
        return m->asset()->FindNode(ch.node) >= 0;
      });
      if (!found && reported.insert("node " + clipName + "/" + ch.node).second)
        problems.push_back({file, where,
                            fmt::format("{}: clip '{}' animates node '{}', which no model on the "
                                        "object or below it has",
                                        provider->ClipSource(clipName), clipName, ch.node)});
    }
  }
}

}  // namespace

void CheckModelFiles(engine::Engine& engine, const fs::path& contentDir,
                     std::vector<ContentProblem>& problems) {
  std::error_code ec;
  const fs::path folder = contentDir / "models";
  // Content without a models folder is not a problem, and with `ec` a failed lookup does not
  // throw.
  if (!fs::is_directory(folder, ec)) return;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    // Relative to the content folder, not to `folder`, so names handed to LoadModel keep their
    // leading "models/".
    const std::string relative = entry.path().lexically_relative(contentDir).generic_string();
    if (engine::IsModelFileName(relative)) files.push_back(relative);
  }
  // Directory order is unspecified; sorting keeps the problems in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) {
    engine::ModelResult r = engine::LoadModel(engine, f);
    // Cuts the first f.size() + 2 characters, 14 for a 12-character path, as the problem names the
    // file itself. The min keeps substr from throwing on a shorter message, which becomes empty.
    if (!r) problems.push_back({f, "", r.error.substr(std::min(r.error.size(), f.size() + 2))});
  }
}

void CheckClipsBelow(const engine::SceneObject& root, const std::string& file,
                     std::vector<ContentProblem>& problems) {
  for (const engine::AnimationController* c :
       root.GetComponentsInChildren<engine::AnimationController>(true))
    CheckController(*c, file, problems);
}

void CheckSceneClips(const engine::Engine& engine, const std::string& file,
                     std::vector<ContentProblem>& problems) {
  for (const engine::SceneObject* root : engine.roots()) CheckClipsBelow(*root, file, problems);
}

}  // namespace burglar
