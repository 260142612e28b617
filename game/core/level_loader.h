#pragma once
// The launch scene's step: tells the analytics facade that the game has six distinct levels
// played in order, then loads the level scene last started (stored "level"), scene 1 on a first
// run. A stored level that names no level scene (outside 1..6) loads scene 1 and says so in the
// game log.
#include <cstdint>

#include "engine/scene/behaviour.h"

namespace game::core {

class LevelLoader : public engine::Behaviour {
 public:
  static constexpr int32_t kLevelSceneCount = 6;  // level scenes are 1..6
  static constexpr const char* kAppVersion = "0.1.0";

  // The scene the launch loads for a stored "level" value.
  static int32_t SceneForStoredLevel(int32_t storedLevel);

 protected:
  void OnStart() override;
};

}  // namespace game::core
