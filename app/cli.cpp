/*
 * Turns the command line into one options struct per subcommand and passes it to the code that
 * runs it. Validators reject bad values while parsing, then file options given an empty name are
 * refused, and only after that are the texts copied into the structs. With no subcommand it tries
 * a window and falls back to the headless demo. Usage errors return 2; otherwise the status comes
 * from the command that ran, or from CLI11 for help and version.
 */
#include "app/cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <utility>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/bake_navmesh.h"
#include "app/bench_workload.h"
#include "app/check_content.h"
#include "app/demo.h"
#include "app/engine_setup.h"
#include "app/render_screenshot.h"
#include "app/simulate.h"
#include "app/window_front_end.h"
#include "app/window_main.h"

namespace burglar {

namespace {

// "--size WxH" for CLI11: a portrait 540x960 unless given.
CLI::Option* AddSizeOption(CLI::App* command, std::string& size, const char* what) {
  // The option keeps a reference to `size`, so the caller's string must live until parsing is
  // over. Its value at this moment becomes the default shown in the help.
  return command->add_option("--size", size, what)
      ->check(CLI::Validator(
          [](std::string& text) {
            // The numbers are thrown away: a CLI11 validator answers with an empty string for
            // "accepted" or with the error text. The caller parses the size again afterwards.
            int w = 0, h = 0;
            return ParseSize(text, w, h) ? std::string() : "expected WIDTHxHEIGHT, 16 to 4096 each";
          },
          "WxH"))
      ->capture_default_str();
}

// "--seed": a plain whole number that fits in 64 bits (no sign, no wrap-around, no clamping).
const CLI::Validator kSeed(
    [](std::string& text) {
      uint64_t value = 0;
      const char* last = text.data() + text.size();
      const auto [end, ec] = std::from_chars(text.data(), last, value);
      // from_chars takes no sign or leading space for an unsigned value, and sets ec when the
      // number is too big. Comparing end with last refuses leftovers, as in "12x", where reading
      // stops at the x.
      return !text.empty() && ec == std::errc() && end == last
                 ? std::string()
                 : "'" + text + "' is not a whole number from 0 to 18446744073709551615";
    },
    "SEED");

// A whole number from `min` to `max`: "1.5" is said to be no whole number, not out of range.
CLI::Validator WholeNumber(int64_t min, int64_t max) {
  // The bounds are captured by value because the validator outlives this call.
  return CLI::Validator(
      [min, max](std::string& text) {
        int64_t value = 0;
        const char* last = text.data() + text.size();
        const auto [end, ec] = std::from_chars(text.data(), last, value);
        // "1.5" stops at the point, so end differs from last and it is called no whole number. A
        // string of twenty nines is consumed to its end and goes on to the range test.
        if (text.empty() || end != last || ec == std::errc::invalid_argument)
          return "'" + text + "' is not a whole number";
        // ec has to be tested along with the bounds: on overflow from_chars leaves value at 0,
        // which would pass a range such as 0 to 100000.
        if (ec != std::errc() || value < min || value > max)
          return fmt::format("{} is not in range {} to {}", text, min, max);
        return std::string();
      },
      fmt::format("{}..{}", min, max));
}

// "--seconds": a finite number of at least one frame and at most the longest run.
const CLI::Validator kSeconds(
    [](std::string& text) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      // strtod stops at the first character it cannot use, so "2s" is refused here. An empty text
      // needs its own test, as end then already points at the terminator. "inf" and "nan" are
      // numbers to strtod and go on to CheckRunSeconds.
      if (text.empty() || *end != '\0') return "'" + text + "' is not a number of seconds";
      const std::string problem = CheckRunSeconds(value);
      return problem.empty() ? problem : "'" + text + "': " + problem;
    },
    "SECONDS");

// Options naming a file that were given an empty name: "" would otherwise read as "not given"
// and so as the default (the real save, for --save).
std::string EmptyFileOption(const CLI::App& command, std::initializer_list<const char*> names,
                            std::initializer_list<const std::string*> values) {
  // The two lists are walked in step, so they must have the same length and order. The first
  // option that was given with an empty value is named; an empty result means there is none. Only
  // count() can tell `--save ""` from no --save, as the string is empty in both cases.
  auto value = values.begin();
  for (const char* name : names) {
    if (command.count(name) > 0 && (*value)->empty())
      return fmt::format("{} needs a file name", name);
    ++value;
  }
  return "";
}

}  // namespace

std::string VersionText() {
  return std::string("burglar ") + BURGLAR_VERSION;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   WindowFrontEnd& windows) {
  CLI::App app{"A stealth game: empty each house of its loot and get back to the car unseen.",
               "burglar"};
  app.set_version_flag("--version", VersionText());
  // No subcommand is allowed and leads to the window or the demo at the end; a second one is a
  // parse error.
  app.require_subcommand(0, 1);

  SimulateOptions simulate;
  // Set before the option is added, since capture_default_str records the value the variable holds
  // at that point for the help text.
  simulate.contentDir = DefaultContentDir();
  // Options write into these plain strings first, so that an empty name can be refused before it
  // reaches the options struct. They are bound by reference and must outlive the parse.
  std::string input, save, trace;
  auto* sim =
      app.add_subcommand("simulate", "Run headless on the simulated clock, writing a trace");
  sim->add_option("--scene", simulate.scene, "Scene to start from: 0 launch, 1-6 levels")
      ->check(WholeNumber(0, kLastScene))
      ->capture_default_str();
  sim->add_option("--input", input, "Input script: JSON lines of pointer events and clicks");
  sim->add_flag("--autoplay", simulate.autoplay, "Let the bot play");
  sim->add_option("--seed", simulate.seed, "Seed of the random numbers")
      ->check(kSeed)
      ->capture_default_str();
  sim->add_option("--seconds", simulate.seconds, "Game seconds to run")
      ->check(kSeconds)
      ->capture_default_str();
  sim->add_option("--save", save, "Settings database (default: the data folder's)");
  sim->add_option("--trace", trace, "Write the trace here, one JSON object per line");
  sim->add_option("--content", simulate.contentDir, "Content folder")->capture_default_str();

  std::filesystem::path checkDir = DefaultContentDir();
  auto* check = app.add_subcommand("check-content", "Check every scene and prefab for problems");
  check->add_option("--content", checkDir, "Content folder")->capture_default_str();

  std::filesystem::path bakeDir = DefaultContentDir();
  auto* bakeCommand = app.add_subcommand(
      "bake-navmesh", "Write the navigation mesh of every scene beside its file, for fast loads");
  bakeCommand->add_option("--content", bakeDir, "Content folder")->capture_default_str();

  BenchOptions bench;
  auto* benchCommand = app.add_subcommand(
      "bench", "Time the reference stealth workload: residents, loot and a walking player");
  // Zero residents is a valid workload, while at least one timed frame is required below.
  benchCommand->add_option("--residents", bench.residents, "Number of residents")
      ->check(WholeNumber(0, 100000))
      ->capture_default_str();
  benchCommand->add_option("--frames", bench.frames, "Timed frames of 1/60 s after the warm-up")
      ->check(WholeNumber(1, 10000000))
      ->capture_default_str();
  benchCommand->add_option("--seed", bench.seed, "Seed of the placement")
      ->check(kSeed)
      ->capture_default_str();

  WindowOptions window;
  window.contentDir = DefaultContentDir();
  std::string windowSize = "540x960", windowSave;
  std::string playTrace, playRecord, playReplay;
  // This 1 is a placeholder that does not reach the game: the seed is copied only when --seed was
  // given, which is why the option shows no captured default.
  uint64_t windowSeed = 1;
  auto* play = app.add_subcommand("play", "Play in a window (what burglar does with a display)");
  AddSizeOption(play, windowSize, "Window size in pixels");
  play->add_flag("--fullscreen", window.fullscreen, "Fill the screen");
  play->add_flag("--log", window.printLog,
                 "Print the game's log lines here too (they always go to the state folder)");
  play->add_option("--save", windowSave, "Settings database (default: the data folder's)");
  play->add_option("--content", window.contentDir, "Content folder")->capture_default_str();
  play->add_option("--scene", window.scene, "Scene to start from: 0 launch, 1-6 levels")
      ->check(WholeNumber(0, kLastScene));
  play->add_option("--seed", windowSeed, "Seed of the random numbers (default: a fresh one)")
      ->check(kSeed);
  play->add_option("--trace", playTrace, "Write the trace here, as simulate does");
  play->add_option("--record", playRecord, "Write the session here, as an input script");
  play->add_option("--replay", playReplay, "Play this input script (Space, '.', '[', ']')");
  play->add_flag("--autoplay", window.autoplay, "Let the bot play");

  ScreenshotOptions shot;
  shot.contentDir = DefaultContentDir();
  std::string shotSize = "540x960", shotInput, shotSave;
  auto* screenshot = app.add_subcommand(
      "screenshot", "Play a scene headless for a while and write its last frame to a PNG file");
  screenshot->add_option("--scene", shot.scene, "Scene: 0 launch, 1-6 levels")
      ->check(WholeNumber(0, kLastScene))
      ->capture_default_str();
  screenshot->add_option("--input", shotInput,
                         "Input script: JSON lines of pointer events and clicks");
  screenshot->add_option("--seconds", shot.seconds, "Game seconds to play before the picture")
      ->check(kSeconds)
      ->capture_default_str();
  screenshot->add_option("--out", shot.out, "PNG file to write")->required();
  AddSizeOption(screenshot, shotSize, "Picture size in pixels");
  screenshot->add_flag("--autoplay", shot.autoplay, "Let the bot play");
  screenshot->add_option("--seed", shot.seed, "Seed of the random numbers")
      ->check(kSeed)
      ->capture_default_str();
  screenshot->add_option("--save", shotSave,
                         "Settings database to use (default: a fresh one in memory)");
  screenshot->add_option("--call", shot.calls,
                         "OBJECT:OPERATION to call after the first frame, as a button would "
                         "(repeatable; e.g. Level:LoadAuction)");
  screenshot->add_option("--content", shot.contentDir, "Content folder")->capture_default_str();
  screenshot->add_flag("--inspector", shot.inspector, "Draw the inspector overlay (F1) over it");
  // --select without --inspector is a parse error. needs() looks the other option up by name, so
  // --inspector has to be added first.
  screenshot
      ->add_option("--select", shot.select,
                   "Object the inspector shows (name or A/B path; default: the burglar)")
      ->needs("--inspector");

  try {
    // CLI11 takes the arguments from the back of the vector, so this overload expects them in
    // reverse order and without the program name.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    // These three types derive from ParseError, so their handlers must come before it; otherwise
    // asking for help or the version would be reported as a usage error.
    return app.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << "burglar: " << e.what() << " (see burglar --help)\n";
    return 2;
  }

  // At most one subcommand was parsed, so one branch applies. Subcommands without these file
  // options, and a bare run, give an empty text and pass.
  const std::string emptyName =
      sim->parsed()
          ? EmptyFileOption(*sim, {"--input", "--save", "--trace"}, {&input, &save, &trace})
      : screenshot->parsed()
          ? EmptyFileOption(*screenshot, {"--input", "--save"}, {&shotInput, &shotSave})
      : play->parsed() ? EmptyFileOption(*play, {"--save", "--trace", "--record", "--replay"},
                                         {&windowSave, &playTrace, &playRecord, &playReplay})
                       : "";
  if (!emptyName.empty()) {
    err << "burglar: " << emptyName << "\n";
    return 2;
  }

  if (sim->parsed()) {
    // Empty now surely means "not given", so the field is left at its own default.
    if (!input.empty()) simulate.input = input;
    if (!save.empty()) simulate.save = save;
    if (!trace.empty()) simulate.trace = trace;
    // The value alone cannot show whether an option was used: `--scene 0` may equal the default.
    // The count tells the two apart.
    simulate.sceneGiven = sim->count("--scene") > 0;
    simulate.seedGiven = sim->count("--seed") > 0;
    simulate.secondsGiven = sim->count("--seconds") > 0;
    return RunSimulate(simulate, err);
  }
  if (check->parsed()) return RunCheckContent(checkDir, out, err);
  if (benchCommand->parsed()) return RunBench(bench, out, err);
  if (bakeCommand->parsed()) return RunBakeNavmesh(bakeDir, out, err);
  if (screenshot->parsed()) {
    // The result needs no check: the text is either the built-in 540x960 or one the validator has
    // accepted.
    ParseSize(shotSize, shot.width, shot.height);
    if (!shotInput.empty()) shot.input = shotInput;
    if (!shotSave.empty()) shot.save = shotSave;
    return windows.Screenshot(shot, out, err);
  }
  // Shared by play and a bare run. For the latter no play option was parsed, so the counts are
  // zero and the texts empty, and the window opens with its defaults.
  ParseSize(windowSize, window.width, window.height);
  if (!windowSave.empty()) window.save = windowSave;
  window.sceneGiven = play->count("--scene") > 0;
  if (play->count("--seed") > 0) window.seed = windowSeed;
  // The pairs hold pointers, so the assignment reaches the fields of `window` although each pair
  // is a copy.
  for (auto [text, file] : {std::pair{&playTrace, &window.trace},
                            {&playRecord, &window.record},
                            {&playReplay, &window.replay}})
    if (!text->empty()) *file = *text;
  if (play->parsed()) {
    // Without a display a window would only be drawn offscreen, for nobody, until killed.
    if (!windows.DisplayAvailable()) {
      err << "burglar: play needs a display (DISPLAY or WAYLAND_DISPLAY) and there is none; "
             "plain burglar runs the headless demo\n";
      return 2;
    }
    // The null pointer asks for no word on a missing window: play was requested explicitly, so its
    // status is returned and no demo takes its place.
    return windows.Play(window, out, err, nullptr);
  }
  if (windows.DisplayAvailable()) {
    // Stays false unless Play sets it. A run that had its window returns its own status, even a
    // failing one; the demo starts only when no window came up.
    bool noWindow = false;
    const int status = windows.Play(window, out, err, &noWindow);
    if (!noWindow) return status;
    err << "burglar: running the headless demo instead\n";
  }
  // The default content folder is the right one here, since a bare run has no --content option to
  // name another.
  return RunHeadlessDemo(DefaultContentDir(), out, err);
}

}  // namespace burglar
