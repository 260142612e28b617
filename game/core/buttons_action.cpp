/*
 * Turns the running level's item counts into a progress percentage, logs and reports it as a
 * failed level, then loads the active scene again.
 */
#include "game/core/buttons_action.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/core/progress.h"
#include "game/services/my_analytics.h"

namespace game::core {

void ButtonsAction::Reflect(engine::TypeBuilder<ButtonsAction>& t) {
  t.Field("precent", &ButtonsAction::precent).Operation("ReloadLevel", &ButtonsAction::ReloadLevel);
}

void ButtonsAction::ReloadLevel() {
  engine::Engine& eng = engine();
  // Without a live level controller the report is skipped and precent keeps its last value, but
  // the scene still reloads.
  if (GameLogic* level = Global::GameLogic.get()) {
    const int32_t total = level->_HidenObject;
    // The counts are read before the scene load, which replaces the controller holding them.
    const float share = ProgressShare(total, level->HidenObject);
    LogProgressShare(eng.log(), share);
    precent = ProgressPercent(share);
    eng.log().Write("LEVEL PROGRESS" + std::to_string(precent));
    Quillmoor::Scripts::MyAnalytics::MyAnalytics::LevelFailed(precent, total);
  }
  eng.LoadScene(eng.activeSceneIndex());
}

}  // namespace game::core
