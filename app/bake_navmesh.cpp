/*
 * Opens an offline engine on the folder and handles each scene in a callback that inspects the
 * navigation world held by that engine. A failing scene only sets the exit status to 1, and the
 * callback returns nothing that could stop the run.
 */
#include "app/bake_navmesh.h"

#include <optional>
#include <ostream>
#include <string>

#include "app/offline_engine.h"
#include "engine/nav/nav_bake.h"
#include "engine/nav/navigation_world.h"

namespace burglar {

namespace fs = std::filesystem;

int RunBakeNavmesh(const fs::path& folder, std::ostream& out, std::ostream& err) {
  std::optional<OfflineEngine> offline;
  // Opening failures return 2, which keeps them apart from 1 for a failed scene or bake.
  if (!OpenOfflineEngine(folder, err, offline)) return 2;
  const engine::NavigationWorld* nav = offline->engine().Get<engine::NavigationWorld>();

  int status = 0;
  offline->ForEachScene([&](int, const std::string& file, const engine::LoadResult& loaded) {
    const std::string bake = engine::nav::BakePathFor(file).generic_string();
    if (!loaded) {
      err << "burglar: " << loaded.error.ToString() << "\n";
      status = 1;
      return;
    }
    if (!nav || !nav->hasNavMesh()) {
      out << file << ": no navigation mesh\n";
      return;
    }
    // A mesh that was itself read from a bake is not written again.
    if (nav->meshSource() == engine::NavigationWorld::MeshSource::kBake) {
      out << bake << ": up to date\n";
      return;
    }
    std::string error;
    if (!nav->WriteBake(&error)) {
      err << "burglar: " << bake << ": " << error << "\n";
      status = 1;
      return;
    }
    out << bake << ": written\n";
  });
  return status;
}

}  // namespace burglar
