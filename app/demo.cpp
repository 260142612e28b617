#include "app/demo.h"

#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/simulate.h"
#include "app/temp_folder.h"

namespace burglar {

namespace {

constexpr int kLevelsInALoop = 6;
constexpr double kMostGameTime = 2400.0;  // [Units: s] the demo ends by then, loop done or not

// Sounds the game plays at the moments the demo tells of.
constexpr const char* kStolenSound = "chime_bell_positive_ring_02";
constexpr const char* kCaughtSound = "GRUNT_Male_B_Hurt_Medium_01_mono";
constexpr const char* kBidTakenSound = "collect_item_07";

}  // namespace

std::string DemoNarrator::Describe(const std::string& line) {
  auto event = nlohmann::json::parse(line, nullptr, false);
  if (!event.is_object()) return "";
  const std::string kind = event.value("kind", "");
  const double t = event.value("t", 0.0);
  lastTime_ = t;
  std::string what;
  if (kind == "scene") {
    const int index = event.value("index", -1);
    if (index < 1) return "";
    // The same level again with no win in between is a try after a catch.
    const bool again = index == lastLevel_ && !wonSinceStart_;
    if (levelsWon_ < kLevelsInALoop) ++tries_;
    lastLevel_ = index;
    wonSinceStart_ = false;
    what = fmt::format("level {} {} ({})", index, again ? "restarted" : "started",
                       event.value("name", ""));
  } else if (kind == "sound") {
    const std::string clip = event.value("clip", "");
    if (clip == kStolenSound) {
      ++itemsStolen_;
      what = "item stolen";
    } else if (clip == kCaughtSound) {
      ++caught_;
      what = "caught by a resident";
    } else if (clip == kBidTakenSound) {
      saleUnderWay_ = true;
    }
  } else if (kind == "log" && event.value("text", "") == "won") {
    ++levelsWon_;
    wonSinceStart_ = true;
    what = "level won: the car drives off";
  } else if (kind == "save" && saleUnderWay_ && event.value("value", nlohmann::json()) == 0) {
    saleUnderWay_ = false;
    ++lotsSold_;
    what = fmt::format("lot sold at the auction: {}", event.value("key", ""));
  }
  if (what.empty()) return "";
  return fmt::format("{:8.2f}s  {}", t, what);
}

namespace {

std::string Count(int n, const char* one, const char* many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

std::string DemoNarrator::Summary() const {
  return fmt::format(
      "Summary: {} of {} levels won in {}, {} stolen, caught {}, {} sold, {:.0f} s of game time",
      levelsWon_, kLevelsInALoop, Count(tries_, "try", "tries"),
      Count(itemsStolen_, "item", "items"), Count(caught_, "time", "times"),
      Count(lotsSold_, "lot", "lots"), lastTime_);
}

int RunHeadlessDemo(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err) {
  // The demo plays on a save of its own, so every run shows the loop from level 1 and a
  // player's own progress is never touched.
  const TempFolder folder("burglar-demo");
  if (!folder.ok()) {
    err << "burglar: cannot make a temporary folder for the demo's save\n";
    return 1;
  }
  SimulateOptions options;
  options.save = folder.path() / "settings.db";
  options.scene = 0;
  options.autoplay = true;
  options.seconds = kMostGameTime;
  options.contentDir = contentDir;
  options.quiet = true;
  DemoNarrator narrator;
  // Once the loop is done, a few seconds more let the last win screen and auction play out.
  double loopDoneAt = -1.0;
  double now = 0.0;
  options.until = [&narrator, &loopDoneAt, &now] {
    if (narrator.levelsWon() >= kLevelsInALoop && loopDoneAt < 0) loopDoneAt = now;
    return loopDoneAt >= 0 && now - loopDoneAt > 3.0;
  };
  out << "No display found: the bot plays a loop of the " << kLevelsInALoop
      << " levels from the launch scene (at most " << kMostGameTime << " s of game time).\n";
  const int status = RunSimulate(options, err, [&](const std::string& line) {
    if (std::string text = narrator.Describe(line); !text.empty()) out << text << "\n";
    if (auto event = nlohmann::json::parse(line, nullptr, false); event.is_object())
      now = event.value("t", now);
  });
  out << narrator.Summary() << "\n";
  return status;
}

}  // namespace burglar
