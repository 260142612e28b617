/*
 * Chooses the scene to load at launch, passing the stored level number through SceneForStoredLevel
 * after the analytics values are set.
 */
#include "game/core/level_loader.h"

#include <string>

#include "engine/core/engine.h"
#include "game/core/stored_keys.h"
#include "game/services/my_analytics.h"

namespace game::core {

using Quillmoor::Scripts::MyAnalytics::MyAnalytics;

int32_t LevelLoader::SceneForStoredLevel(int32_t storedLevel) {
  // Levels 1 to 6 map to themselves; 0, negative numbers and anything larger, such as 7, give 1.
  return storedLevel >= 1 && storedLevel <= kLevelSceneCount ? storedLevel : 1;
}

void LevelLoader::OnStart() {
  engine::Engine& e = engine();
  // Nothing depends on the stored version yet; a difference is only noted for developers.
  const std::string stored = e.settings().GetString(StoredKeys::kVersion);
  if (!stored.empty() && stored != kAppVersion)
    e.diagnostics().Info("stored version " + stored + " differs from app version " + kAppVersion);

  MyAnalytics::SetUniqueLevelsCount(kLevelSceneCount);
  MyAnalytics::SetLevelsRandomizer(false);

  const int32_t level = e.settings().GetInt(StoredKeys::kLevel);
  const int32_t scene = SceneForStoredLevel(level);
  // A missing key reads as 0, so a first run goes to scene 1 without this message.
  if (level != 0 && scene != level)
    e.log().Write("LevelLoader: stored level " + std::to_string(level) +
                  " is not a level scene, loading level 1");
  e.LoadScene(scene);
}

}  // namespace game::core
