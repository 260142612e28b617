/*
 * Resolves a content path to a model file and loads it, through the engine's ModelSystem cache
 * when there is one. Without it, each LoadModel call reads the file again.
 */
#include "engine/model/model_system.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/json_field.h"
#include "engine/model/model.h"

namespace engine {

namespace {

ModelResult LoadFromContent(const Engine& engine, std::string_view path) {
  std::string label(path);
  // Checked before anything is resolved, so a refused name never reaches the file system.
  if (!IsModelFileName(path) || !SafeRelative(std::filesystem::path(label)))
    return {nullptr,
            fmt::format("'{}' is not a .glb or .gltf file inside the content folder", label)};
  return LoadModelFile(
      engine.ResolveResource(label, "", ResourceFolder::Content).value_or(std::filesystem::path{}),
      label);
}

}  // namespace

// The reference survives later loads, since map entries do not move, but ForgetFiles ends it.
const ModelResult& ModelSystem::Load(std::string_view path) {
  if (auto it = models_.find(path); it != models_.end()) return it->second;
  return models_.emplace(std::string(path), LoadFromContent(engine_, path)).first->second;
}

ModelResult LoadModel(Engine& engine, std::string_view path) {
  if (ModelSystem* system = engine.Get<ModelSystem>()) return system->Load(path);
  return LoadFromContent(engine, path);
}

void RegisterModelTypes(TypeRegistry& types) {
  types.Add<Model>("Model");
  types.Add<ModelPart>("ModelPart");
}

ModelSystem& AddModelSystem(Engine& engine) {
  // Calling this again returns the same system, with its cache intact.
  if (ModelSystem* existing = engine.Get<ModelSystem>()) return *existing;
  return engine.AddSubsystem<ModelSystem>(engine);
}

}  // namespace engine
