#pragma once
// `burglar bake-navmesh`: loads every scene of the build list and writes the bake of its
// navigation mesh beside its file (engine/nav/nav_bake.h), so loads need not build it.
#include <filesystem>
#include <iosfwd>

namespace burglar {

// One line per scene on `out`: "scenes/level1.navmesh: written (412 polygons)", "... up to
// date", or "scenes/launch.json: no navigation mesh". 1 with a message on `err` when a scene
// does not load or a bake cannot be written.
int RunBakeNavmesh(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

}  // namespace burglar
