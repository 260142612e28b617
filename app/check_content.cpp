#include "app/check_content.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "engine/log/game_log.h"
#include "engine/storage/memory_settings.h"

namespace burglar {

namespace fs = std::filesystem;

namespace {

// Every prefab file: content/prefabs and content/resources/prefabs, in name order.
std::vector<fs::path> PrefabFiles(const fs::path& contentDir) {
  std::vector<fs::path> files;
  for (const fs::path& folder : {contentDir / "prefabs", contentDir / "resources" / "prefabs"}) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.is_regular_file() && entry.path().extension() == ".json") {
        files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int RunCheckContent(const fs::path& contentDir, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) {
    err << "burglar: content folder " << contentDir.string() << " not found\n";
    return 2;
  }
  engine::RecordingDiagnostics diagnostics;
  engine::RecordingGameLog log;
  engine::MemorySettings settings;
  engine::Services services;
  services.log = &log;
  services.diagnostics = &diagnostics;
  services.settings = &settings;
  auto types = CreateTypeRegistry();
  GameEngine game = CreateEngine(*types, services, contentDir);

  std::vector<fs::path> files;
  for (const std::string& scene : BuildList()) files.push_back(contentDir / scene);
  for (fs::path& prefab : PrefabFiles(contentDir)) files.push_back(std::move(prefab));

  int problems = 0;
  for (const fs::path& file : files) {
    const std::string shown = file.lexically_relative(contentDir).string();
    if (!fs::is_regular_file(file, ec)) {
      out << shown << ": file not found\n";
      ++problems;
      continue;
    }
    engine::LoadResult result = game.engine->CheckFile(file);
    if (result) continue;
    out << result.error.ToString() << "\n";
    ++problems;
  }
  for (const std::string& warning : diagnostics.warnings) {
    out << "warning: " << warning << "\n";
  }
  if (problems == 0) {
    out << "content ok: " << files.size() << " files checked\n";
    return 0;
  }
  out << problems << (problems == 1 ? " file has" : " files have") << " problems (" << files.size()
      << " checked)\n";
  return 1;
}

}  // namespace burglar
