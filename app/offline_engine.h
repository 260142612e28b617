#pragma once
// The game's engine for the commands that read the content folder without playing it
// (check-content, bake-navmesh): its log, diagnostics and settings are kept in memory.
//
//   std::optional<OfflineEngine> offline;
//   if (!OpenOfflineEngine(folder, err, offline)) return 2;
//   offline->ForEachScene([&](int scene, const std::string& file, const engine::LoadResult& r) {});
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "app/engine_setup.h"
#include "engine/core/load_result.h"
#include "engine/log/game_log.h"
#include "engine/storage/memory_settings.h"

namespace burglar {

class OfflineEngine {
 public:
  // `contentDir` absolute.
  explicit OfflineEngine(std::filesystem::path contentDir);
  OfflineEngine(const OfflineEngine&) = delete;
  OfflineEngine& operator=(const OfflineEngine&) = delete;

  engine::Engine& engine() { return *game_.engine; }
  const std::filesystem::path& contentDir() const { return contentDir_; }
  const engine::RecordingDiagnostics& diagnostics() const { return diagnostics_; }

  // Loads the scenes of the build list in order, without running them, and calls `visit` after
  // each load with the scene's number, its file relative to the content folder and the result.
  void ForEachScene(const std::function<void(int scene, const std::string& file,
                                             const engine::LoadResult&)>& visit);

 private:
  std::filesystem::path contentDir_;
  engine::RecordingDiagnostics diagnostics_;
  engine::RecordingGameLog log_;
  engine::MemorySettings settings_;
  std::unique_ptr<engine::TypeRegistry> types_;
  GameEngine game_;
};

// Makes `offline` over `folder` (a relative one is taken from the working directory). False
// with a message on `err` when the folder is not there.
bool OpenOfflineEngine(const std::filesystem::path& folder, std::ostream& err,
                       std::optional<OfflineEngine>& offline);

}  // namespace burglar
