/*
 * Runs a counting sequence between the level start and finish events and adds 1 to the shared
 * static Value after each one-second wait.
 */
#include "game/services/level_length_timer.h"

#include "game/services/my_analytics.h"

namespace Quillmoor::Scripts::MyAnalytics {

using Handler = Utils::Delegate<>;

void LevelLengthTimer::OnEnable() {
  startConnection_ =
      MyAnalytics::OnLevelStart.Connect(Handler::Bind<&LevelLengthTimer::LevelStarted>(this));
  finishConnection_ =
      MyAnalytics::OnLevelFinish.Connect(Handler::Bind<&LevelLengthTimer::LevelFinished>(this));
}

void LevelLengthTimer::OnDisable() {
  startConnection_.Reset();
  finishConnection_.Reset();
}

void LevelLengthTimer::LevelStarted() {
  // A level restarted without a finish would otherwise leave two sequences counting, adding 2 per
  // second.
  StopAllSequences();
  Value = 0.0f;
  StartSequence(CountSeconds());
}

void LevelLengthTimer::LevelFinished() {
  StopAllSequences();
}

engine::Sequence LevelLengthTimer::CountSeconds() {
  for (;;) {
    // Part seconds are dropped: a finish after 2.7 s leaves Value at 2.
    co_await engine::Wait(1.0f);
    Value += 1.0f;
  }
}

}  // namespace Quillmoor::Scripts::MyAnalytics
