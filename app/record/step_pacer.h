#pragma once
// The window's game clock: the game always advances in steps of kFrameStep, as headless runs
// do, however fast the display shows frames; real time decides only how many steps each shown
// frame takes. While a script replays or the bot plays the pace can be changed from the keyboard:
//   Space   pause / go on
//   .       one step (while paused)
//   [ ]     half / double speed (1/16 to 16 times)
union SDL_Event;

namespace burglar {

class StepPacer {
 public:
  static constexpr double kSlowest = 1.0 / 16.0;
  static constexpr double kFastest = 16.0;
  static constexpr int kMostStepsPerFrame = 8;  // beyond that the game falls behind real time
  static constexpr double kSlack = 0.002;       // [Units: s] how early a step may be taken

  // `controls` turns on the keys above.
  explicit StepPacer(bool controls = false) : controls_(controls) {}

  // True when the event was one of the pacing keys.
  bool Handle(const SDL_Event& event);
  // The steps to run for `realSeconds` of real time since the last call.
  int StepsFor(double realSeconds);

  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  double speed() const { return speed_; }
  bool controls() const { return controls_; }

 private:
  bool controls_;
  bool paused_ = false;
  double speed_ = 1.0;
  double owed_ = 0.0;  // [Units: s] game time not yet stepped
  int singleSteps_ = 0;
};

}  // namespace burglar
