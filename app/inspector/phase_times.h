#pragma once
// Wall-clock time of each frame phase of Engine::Step, for the inspector's graph. A tool's
// measurement only: the game's clock and everything it does are untouched.
#include <array>
#include <chrono>
#include <cstddef>

#include "engine/core/phase_observer.h"

namespace burglar {

class PhaseTimes final : public engine::PhaseObserver {
 public:
  static constexpr int kPhases = 9;            // 0 to 8, as engine.h numbers them
  static constexpr std::size_t kFrames = 120;  // frames of history kept

  void PhaseBegins(int phase) override;

  // [Units: ms] each phase's time in the last frame measured.
  const std::array<float, kPhases>& lastFrame() const { return last_; }
  // [Units: ms] the whole Step of the last kFrames frames, oldest first from `historyStart()`.
  const std::array<float, kFrames>& history() const { return history_; }
  std::size_t historyStart() const { return next_; }
  std::size_t framesMeasured() const { return frames_; }

 private:
  using Clock = std::chrono::steady_clock;
  int current_ = -1;
  Clock::time_point start_{};
  std::array<float, kPhases> frame_{};
  std::array<float, kPhases> last_{};
  std::array<float, kFrames> history_{};
  std::size_t next_ = 0;
  std::size_t frames_ = 0;
};

}  // namespace burglar
