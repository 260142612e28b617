#include "engine/core/engine_internals.h"

namespace engine {

// Scene files arrive with the loader; until then every load reports that it cannot.
LoadResult Engine::LoadSceneNow(int index) {
  LoadError e;
  e.file = index >= 0 && index < sceneCount() ? impl_->config.buildList[index] : "";
  e.message = "scene loading is not available yet";
  return LoadResult::Fail(e);
}
LoadResult Engine::LoadSceneFromText(std::string_view, std::string label, int) {
  return LoadResult::Fail({label, "", "", "scene loading is not available yet"});
}
LoadResult Engine::CheckFile(const std::filesystem::path& file) {
  return LoadResult::Fail({file.string(), "", "", "scene loading is not available yet"});
}
SceneObject& Engine::Clone(const SceneObject& original, SceneObject*) {
  return CreateObject(original.name() + "(Clone)");
}
const SceneObject* Engine::LoadPrefab(std::string_view) {
  return nullptr;
}
std::optional<std::filesystem::path> Engine::ResolveResource(std::string_view,
                                                             std::string_view) const {
  return std::nullopt;
}

}  // namespace engine
