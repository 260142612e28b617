// The autoplay bot plays from the launch scene on the simulated clock, as fast as it can, for a
// given wall-clock time. Every sample period one line goes to standard output:
//   sample wall_s=60.0 game_s=2400.0 frames=144000 scene=3 starts=57 wins=20 failures=36
//          auctions=4 stalls=0 skips=0 rss_kb=81234 heap_kb=40321 frame_us_mean=412.3
//          frame_us_max=51200.0 play_frame_us_max=2210.5
// (level starts, wins and failures as the game reports them; frame times are wall-clock
// microseconds of one Engine::Step, the largest since the last sample, and the largest of the
// frames that load no scene; the summary also gives that frame's thread CPU time, which does
// not count time the machine gave to other programs)
// and a summary at the end. With --reload N the scene N is also loaded again at a fixed frame
// interval, so scene loads repeat even where the bot would stay in one level. When the game log
// stays silent for --stall game seconds (the bot stuck somewhere), the scene is loaded again and
// the stall counted. A level played for --level-seconds game seconds without being won (the
// bot's tries all caught) is left for the next one, so the loop goes on; those count as skips.
// Services are the window's kind, without a trace (a trace keeps every line in memory, which
// would hide the game's own use): the game log is counted and dropped, settings go to a fresh
// database in a temporary folder.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "app/simulate.h"
#include "app/temp_folder.h"
#include "engine/log/game_log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/seeded_random.h"
#include "engine/storage/sqlite_settings.h"
#include "game/auction/mg_auction.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Counts the game log's lines, and the level starts, wins and failures among them.
class CountingLog final : public engine::GameLog {
 public:
  void Write(std::string_view line) override {
    ++lines;
    lastLineAt = now ? *now : 0.0;
    if (line.starts_with("Analytics - LevelStart")) ++starts;
    if (line.starts_with("Analytics - LevelWin")) ++wins;
    if (line.starts_with("Analytics - LevelFailed")) ++failures;
  }
  int64_t lines = 0, starts = 0, wins = 0, failures = 0;
  const double* now = nullptr;  // game clock
  double lastLineAt = 0.0;      // [Units: s] game time of the latest line
};

// Bytes the program holds from the heap (allocated and not yet freed), in kilobytes: unlike the
// resident size it does not include freed memory the allocator keeps.
int64_t HeapKilobytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>((info.uordblks + info.hblkhd) / 1024);
}

// CPU time of this thread: unlike wall-clock time it does not count time the machine gave to
// other programs.
double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

int64_t ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Soak: the bot plays for a while; memory and frame times are sampled",
               "burglar_soak"};
  double minutes = 30.0, sampleSeconds = 30.0;
  uint64_t seed = 1;
  fs::path content = burglar::DefaultContentDir();
  app.add_option("--minutes", minutes, "Wall-clock minutes to play")->check(CLI::PositiveNumber);
  app.add_option("--sample", sampleSeconds, "Wall-clock seconds between samples")
      ->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "Seed of the random numbers and the bot");
  app.add_option("--content", content, "Content folder");
  int reloadScene = -1, reloadFrames = 600;
  app.add_option("--reload", reloadScene,
                 "Also load this scene again every --reload-frames frames, whatever the bot does")
      ->check(CLI::Range(0, burglar::kLastScene));
  app.add_option("--reload-frames", reloadFrames, "Frames between those loads")
      ->check(CLI::PositiveNumber);
  double stallSeconds = 120.0;
  app.add_option("--stall", stallSeconds,
                 "Game seconds without a game log line after which the scene is loaded again "
                 "(counted as a stall)")
      ->check(CLI::PositiveNumber);
  double levelSeconds = 300.0;
  app.add_option("--level-seconds", levelSeconds,
                 "Game seconds in one level (restarts included) after which the next level is "
                 "loaded, so the loop goes on past a level the bot does not win (counted as a "
                 "skip)")
      ->check(CLI::PositiveNumber);
  CLI11_PARSE(app, argc, argv);

  const burglar::TempFolder folder("burglar-soak");
  if (!folder.ok()) {
    std::cerr << "burglar_soak: cannot make a temporary folder\n";
    return 1;
  }

  int status = 0;
  {
    CountingLog log;
    engine::StderrDiagnostics diagnostics(/*quiet=*/true);
    engine::SqliteSettings settings(folder.path() / "settings.db", &diagnostics);
    engine::NullHaptics haptics;
    engine::SeededRandom random(seed);
    engine::Services services;
    services.log = &log;
    services.diagnostics = &diagnostics;
    services.settings = &settings;
    services.haptics = &haptics;
    services.random = &random;

    auto types = burglar::CreateTypeRegistry();
    burglar::GameEngine game = burglar::CreateEngine(*types, services, content);
    engine::Engine& engine = *game.engine;
    if (engine::LoadResult r = engine.LoadSceneNow(0); !r) {
      std::cerr << "burglar_soak: " << r.error.ToString() << "\n";
      status = 1;
    } else {
      std::unique_ptr<burglar::Autoplay> bot = burglar::CreateAutoplayBot(seed);
      burglar::EngineInputSink sink(*game.media.input, *game.media.ui);

      const Clock::time_point start = Clock::now();
      const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(minutes * 60.0));
      Clock::time_point nextSample = start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(sampleSeconds));
      int64_t frames = 0, auctions = 0, stalls = 0, skips = 0;
      log.now = &engine.time().timeExact;
      int lastScene = engine.activeSceneIndex();
      double sceneSince = engine.time().timeExact;  // since the active scene index changed
      bool auctionShown = false;
      std::map<int, int64_t> visits{{lastScene, 1}};  // scene -> times it became the active one
      double periodSum = 0.0, periodMax = 0.0, overallMax = 0.0;
      double periodPlayMax = 0.0, playMax = 0.0, playMaxAt = 0.0;
      int playMaxScene = -1;
      constexpr size_t kLoadLag = 3;
      // The latest frames (wall, thread CPU microseconds), not yet known to be play frames.
      std::deque<std::pair<double, double>> pending;
      double playCpuMax = 0.0;
      int64_t lastStarts = log.starts;
      int64_t periodFrames = 0;
      int64_t firstRss = -1, lastRss = -1, peakRss = 0;
      while (true) {
        const double frameTime = engine.time().timeExact + burglar::kFrameStep;
        bot->BeforeFrame(engine, sink, frameTime);
        if (reloadScene >= 0 && frames % reloadFrames == reloadFrames - 1)
          engine.LoadScene(reloadScene);
        if (engine.time().timeExact - log.lastLineAt > stallSeconds &&
            !engine.isSceneLoadPending()) {
          ++stalls;
          log.lastLineAt = engine.time().timeExact;
          engine.LoadScene(engine.activeSceneIndex());
        }
        if (const int level = engine.activeSceneIndex();
            level >= 1 && level <= burglar::kLastScene &&
            engine.time().timeExact - sceneSince > levelSeconds && !engine.isSceneLoadPending()) {
          ++skips;
          sceneSince = engine.time().timeExact;
          engine.LoadScene(level == burglar::kLastScene ? 1 : level + 1);
        }
        const Clock::time_point before = Clock::now();
        const double cpuBefore = ThreadCpuMicroseconds();
        engine.Step(burglar::kFrameStep);
        const Clock::time_point after = Clock::now();
        const double us = std::chrono::duration<double, std::micro>(after - before).count();
        const double cpuUs = ThreadCpuMicroseconds() - cpuBefore;
        ++frames;
        ++periodFrames;
        periodSum += us;
        periodMax = std::max(periodMax, us);
        overallMax = std::max(overallMax, us);

        // A scene load happens at the end of a frame and the level reports its start two
        // frames later: frames up to kLoadLag before a reported start, or before the active
        // scene changed, count as loading; every other one as play.
        bool loading = log.starts != lastStarts;
        lastStarts = log.starts;
        if (engine.activeSceneIndex() != lastScene) {
          lastScene = engine.activeSceneIndex();
          sceneSince = engine.time().timeExact;
          ++visits[lastScene];
          loading = true;
        }
        if (loading) {
          pending.clear();
        } else {
          pending.emplace_back(us, cpuUs);
          if (pending.size() > kLoadLag) {
            const auto [wallUs, frameCpuUs] = pending.front();
            periodPlayMax = std::max(periodPlayMax, wallUs);
            playCpuMax = std::max(playCpuMax, frameCpuUs);
            if (wallUs > playMax) {
              playMax = wallUs;
              playMaxAt = engine.time().timeExact;
              playMaxScene = engine.activeSceneIndex();
            }
            pending.pop_front();
          }
        }
        if (frames % 30 == 0) {
          const bool shown = engine.FindFirst<game::auction::MGAuction>() != nullptr;
          if (shown && !auctionShown) ++auctions;
          auctionShown = shown;
        }
        if (after >= nextSample || after >= end) {
          const int64_t rss = ResidentKilobytes();
          if (firstRss < 0) firstRss = rss;
          lastRss = rss;
          peakRss = std::max(peakRss, rss);
          std::cout
              << fmt::format(
                     "sample wall_s={:.1f} game_s={:.1f} frames={} scene={} starts={} wins={} "
                     "failures={} auctions={} stalls={} skips={} rss_kb={} heap_kb={} "
                     "frame_us_mean={:.1f} "
                     "frame_us_max={:.1f} play_frame_us_max={:.1f}",
                     std::chrono::duration<double>(after - start).count(), engine.time().timeExact,
                     frames, engine.activeSceneIndex(), log.starts, log.wins, log.failures,
                     auctions, stalls, skips, rss, HeapKilobytes(),
                     periodFrames ? periodSum / static_cast<double>(periodFrames) : 0.0, periodMax,
                     periodPlayMax)
              << std::endl;
          periodSum = periodMax = periodPlayMax = 0.0;
          periodFrames = 0;
          nextSample = after + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(sampleSeconds));
          if (after >= end) break;
        }
      }
      std::string visited;
      for (const auto& [scene, n] : visits) visited += fmt::format(" {}:{}", scene, n);
      std::cout << fmt::format(
                       "summary frames={} game_s={:.1f} starts={} wins={} failures={} auctions={} "
                       "stalls={} skips={} log_lines={} rss_kb_first={} rss_kb_last={} "
                       "rss_kb_peak={} "
                       "frame_us_max={:.1f} play_frame_us_max={:.1f} (scene {} near game_s={:.1f}) "
                       "play_frame_cpu_us_max={:.1f} "
                       "scenes_entered={}",
                       frames, engine.time().timeExact, log.starts, log.wins, log.failures,
                       auctions, stalls, skips, log.lines, firstRss, lastRss, peakRss, overallMax,
                       playMax, playMaxScene, playMaxAt, playCpuMax, visited)
                << std::endl;
    }
  }
  return status;
}
