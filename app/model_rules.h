#pragma once
// What check-content asks of models and the clips the animation controllers play:
//   - every model file under content/models loads;
//   - every clip a controller's states name (a state's clip or its blend's clips) is provided
//     by a model on the controller's object or below it;
//   - the models below a controller have every node its clips animate.
#include <filesystem>
#include <string>
#include <vector>

#include "app/content_rules.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace burglar {

// Each .glb / .gltf file under `contentDir`/models that does not load.
void CheckModelFiles(engine::Engine& engine, const std::filesystem::path& contentDir,
                     std::vector<ContentProblem>& problems);

// The controllers in the scene loaded now (active or not), reported as of `file`.
void CheckSceneClips(const engine::Engine& engine, const std::string& file,
                     std::vector<ContentProblem>& problems);

// The controllers of one object tree (a prefab's, a scene's).
void CheckClipsBelow(const engine::SceneObject& root, const std::string& file,
                     std::vector<ContentProblem>& problems);

}  // namespace burglar
