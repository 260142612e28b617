#include "app/cli.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include <CLI/CLI.hpp>

#include "app/bench_workload.h"
#include "app/check_content.h"
#include "app/demo.h"
#include "app/engine_setup.h"
#include "app/simulate.h"

namespace burglar {

namespace {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name); value && *value) return true;
  }
  return false;
}

}  // namespace

std::string VersionText() {
  return std::string("burglar ") + BURGLAR_VERSION;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"A stealth game: empty each house of its loot and get back to the car unseen.",
               "burglar"};
  app.set_version_flag("--version", VersionText());
  app.require_subcommand(0, 1);

  SimulateOptions simulate;
  simulate.contentDir = DefaultContentDir();
  std::string input, save, trace;
  auto* sim =
      app.add_subcommand("simulate", "Run headless on the simulated clock, writing a trace");
  sim->add_option("--scene", simulate.scene, "Scene to start from: 0 launch, 1-6 levels")
      ->check(CLI::Range(0, kLastScene))
      ->capture_default_str();
  sim->add_option("--input", input, "Input script: JSON lines of pointer events and clicks");
  sim->add_flag("--autoplay", simulate.autoplay, "Let the bot play");
  sim->add_option("--seed", simulate.seed, "Seed of the random numbers")->capture_default_str();
  sim->add_option("--seconds", simulate.seconds, "Game seconds to run")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  sim->add_option("--save", save, "Settings database (default: the data folder's)");
  sim->add_option("--trace", trace, "Write the trace here, one JSON object per line");
  sim->add_option("--content", simulate.contentDir, "Content folder")->capture_default_str();

  std::filesystem::path checkDir = DefaultContentDir();
  auto* check = app.add_subcommand("check-content", "Check every scene and prefab for problems");
  check->add_option("--content", checkDir, "Content folder")->capture_default_str();

  BenchOptions bench;
  auto* benchCommand = app.add_subcommand(
      "bench", "Time the reference stealth workload: residents, loot and a walking player");
  benchCommand->add_option("--residents", bench.residents, "Number of residents")
      ->check(CLI::Range(0, 100000))
      ->capture_default_str();
  benchCommand->add_option("--frames", bench.frames, "Timed frames of 1/60 s after the warm-up")
      ->check(CLI::Range(1, 10000000))
      ->capture_default_str();
  benchCommand->add_option("--seed", bench.seed, "Seed of the placement")->capture_default_str();

  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "burglar: " << e.what() << " (see burglar --help)\n";
    return 2;
  }

  if (sim->parsed()) {
    if (!input.empty()) simulate.input = input;
    if (!save.empty()) simulate.save = save;
    if (!trace.empty()) simulate.trace = trace;
    return RunSimulate(simulate, err);
  }
  if (check->parsed()) return RunCheckContent(checkDir, out, err);
  if (benchCommand->parsed()) return RunBench(bench, out, err);
  if (HasDisplay()) {
    // The window front end is not part of this build yet: play the headless demo instead.
    err << "burglar: no window front end in this build; running the headless demo\n";
  }
  return RunHeadlessDemo(DefaultContentDir(), out, err);
}

}  // namespace burglar
