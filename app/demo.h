#pragma once
// `burglar` without a display: the bot plays from the launch scene through a whole loop of the
// six levels, visiting the auction once, and what a person would care about is printed as it
// happens (level started, item stolen, caught, level won, lot sold), then a summary.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace burglar {

int RunHeadlessDemo(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

// Follows a run's trace lines and tells the events of the game in them.
class DemoNarrator {
 public:
  // The event in one trace line ("  12.35s  level 1 started"), or "" when it holds none.
  std::string Describe(const std::string& line);
  std::string Summary() const;
  int levelsWon() const { return levelsWon_; }

 private:
  int tries_ = 0;      // level starts until the loop is won, restarts after a catch too
  int lastLevel_ = 0;  // the level started last
  bool wonSinceStart_ = false;
  int levelsWon_ = 0;
  int itemsStolen_ = 0;
  int caught_ = 0;
  int lotsSold_ = 0;
  bool saleUnderWay_ = false;  // a bid was taken; the lot's stored key comes next
  double lastTime_ = 0.0;
};

}  // namespace burglar
