#pragma once
// Counts whole seconds of game time from the latest level start; frozen when the level finishes.
// Listens to MyAnalytics.OnLevelStart / OnLevelFinish while enabled.
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"
#include "game/services/scoped_connection.h"

namespace Quillmoor::Scripts::MyAnalytics {

class LevelLengthTimer : public engine::Behaviour {
 public:
  // [Units: s] whole seconds since the last level start; 0 before the first start.
  static inline float Value = 0.0f;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void LevelStarted();
  void LevelFinished();
  engine::Sequence CountSeconds();

  Utils::ScopedConnection startConnection_;
  Utils::ScopedConnection finishConnection_;
};

}  // namespace Quillmoor::Scripts::MyAnalytics
