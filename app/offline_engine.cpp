/*
 * Builds an engine over a content folder and loads its scenes one after another into that same
 * engine. OpenOfflineEngine turns the folder into an absolute, normalised path and constructs the
 * object in the caller's optional, which is left as it was when the folder check fails.
 */
#include "app/offline_engine.h"

#include <ostream>
#include <utility>

namespace burglar {

namespace fs = std::filesystem;

namespace {

engine::Services OfflineServices(engine::GameLog& log, engine::Diagnostics& diagnostics,
                                 engine::StoredSettings& settings) {
  engine::Services services;
  services.log = &log;
  services.diagnostics = &diagnostics;
  services.settings = &settings;
  return services;
}

}  // namespace

// Members initialise in declaration order, so the log, diagnostics, settings and registry exist
// before the engine that points at them, and outlive it. The path is read from contentDir_ because
// the parameter has been moved from.
OfflineEngine::OfflineEngine(fs::path contentDir)
    : contentDir_(std::move(contentDir)),
      types_(CreateTypeRegistry()),
      game_(CreateEngine(*types_, OfflineServices(log_, diagnostics_, settings_), contentDir_)) {}

void OfflineEngine::ForEachScene(
    const std::function<void(int, const std::string&, const engine::LoadResult&)>& visit) {
  for (int scene = 0; scene < static_cast<int>(BuildList().size()); ++scene) {
    const engine::LoadResult loaded = game_.engine->LoadSceneNow(scene);
    visit(scene, BuildList()[static_cast<size_t>(scene)], loaded);
  }
}

bool OpenOfflineEngine(const fs::path& folder, std::ostream& err,
                       std::optional<OfflineEngine>& offline) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    err << "burglar: content folder " << folder.string() << " not found\n";
    return false;
  }
  offline.emplace(fs::absolute(folder, ec).lexically_normal());
  return true;
}

}  // namespace burglar
