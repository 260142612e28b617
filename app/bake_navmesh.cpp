#include "app/bake_navmesh.h"

#include <ostream>
#include <string>

#include "app/engine_setup.h"
#include "engine/log/game_log.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/navigation_world.h"
#include "engine/storage/memory_settings.h"

namespace burglar {

namespace fs = std::filesystem;

int RunBakeNavmesh(const fs::path& folder, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    err << "burglar: content folder " << folder.string() << " not found\n";
    return 2;
  }
  const fs::path contentDir = fs::absolute(folder, ec).lexically_normal();
  engine::RecordingDiagnostics diagnostics;
  engine::RecordingGameLog log;
  engine::MemorySettings settings;
  engine::Services services;
  services.log = &log;
  services.diagnostics = &diagnostics;
  services.settings = &settings;
  auto types = CreateTypeRegistry();
  GameEngine game = CreateEngine(*types, services, contentDir);
  const engine::NavigationWorld* nav = game.engine->Get<engine::NavigationWorld>();

  int status = 0;
  for (int scene = 0; scene < static_cast<int>(BuildList().size()); ++scene) {
    const std::string& file = BuildList()[static_cast<size_t>(scene)];
    const std::string bake = engine::nav::BakePathFor(file).generic_string();
    const engine::LoadResult loaded = game.engine->LoadSceneNow(scene);
    if (!loaded) {
      err << "burglar: " << loaded.error.ToString() << "\n";
      status = 1;
      continue;
    }
    if (!nav || !nav->hasNavMesh()) {
      out << file << ": no navigation mesh\n";
      continue;
    }
    if (nav->meshSource() == engine::NavigationWorld::MeshSource::kBake) {
      out << bake << ": up to date\n";
      continue;
    }
    std::string error;
    if (!nav->WriteBake(&error)) {
      err << "burglar: " << bake << ": " << error << "\n";
      status = 1;
      continue;
    }
    out << bake << ": written\n";
  }
  return status;
}

}  // namespace burglar
