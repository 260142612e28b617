#pragma once
// Baked navigation meshes: a scene's mesh built ahead of time and kept in a file beside the scene
// ("scenes/level1.json" -> "scenes/level1.navmesh"), with the sum of the build input it came
// from (nav::SourceHash). A scene load takes the bake when its sum matches the scene's geometry
// and settings, and builds the mesh itself otherwise.
//
// File layout (native byte order): the 8 bytes "NAVBAKE1", the source sum (8 bytes), the sum of
// the data (8 bytes), the data's size (8 bytes), then the Detour data of the mesh.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/nav/nav_mesh.h"

namespace engine::nav {

// Where the bake of a scene file lives.
std::filesystem::path BakePathFor(const std::filesystem::path& sceneFile);

struct BakeRead {
  std::unique_ptr<NavMesh> mesh;  // null when the bake cannot be used
  std::string problem;            // why not: "missing", "stale", "damaged (...)"
};

// The mesh in `file`, when the file holds a whole bake made from input summing to `sourceHash`.
BakeRead ReadBake(const std::filesystem::path& file, uint64_t sourceHash,
                  const BuildSettings& settings);

// Writes `mesh` as the bake of input summing to `sourceHash` (through a temporary file renamed
// into place, so a reader never sees half a bake). False, with the reason in `error`, on failure.
bool WriteBake(const std::filesystem::path& file, uint64_t sourceHash, const NavMesh& mesh,
               std::string* error = nullptr);

}  // namespace engine::nav
