/*
 * Runs a scene without a window on a simulated clock, fed by a script, a bot or both, and passes
 * its trace lines to a file and a callback. Check settles every input first and returns a
 * CheckedRun, which carries the final scene, seed, length and save as well as the opened trace
 * file. RunSimulate opens the save, builds the engine and hands over to RunFrames, which delivers
 * due events, lets the bot act and steps the engine, in that order. FrameCount is the one place
 * where seconds become frames, so the check of a length and the loop agree.
 */
#include "app/simulate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>

#include <fmt/format.h>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "app/temp_folder.h"
#include "engine/log/game_log.h"
#include "engine/platform/simulated_clock.h"
#include "engine/storage/settings_path.h"
#include "engine/storage/sqlite_settings.h"
#include "game/core/game_name.h"

namespace burglar {

namespace fs = std::filesystem;

namespace {

// Everything a run needs that comes from outside, checked before anything is touched.
struct CheckedRun {
  std::string error;  // "" when the run can go ahead
  InputScript script;
  // Null when no trace file was asked for.
  std::unique_ptr<std::ofstream> traceFile;
  int scene = 0;
  uint64_t seed = 1;
  double seconds = 0.0;                   // [Units: s]
  std::optional<fs::path> save;           // the data folder's when unset
  // Held by pointer because a TempFolder can be neither copied nor moved, while a CheckedRun is
  // returned by value. The folder lasts as long as the CheckedRun, so the database in it must be
  // closed first.
  std::unique_ptr<TempFolder> freshSave;  // a recording's own save, when no file was named
};

// A recorded session's start replaces the command line's scene, seed and length.
std::string TakeSession(const SimulateOptions& o, CheckedRun& run) {
  // Called only once the script is known to hold a session; both this and `o.input` are used below
  // without a test.
  const SessionStart& start = *run.script.session;
  if (o.sceneGiven || o.seedGiven)
    return fmt::format("--{} cannot be given with the recording {}, which names its own",
                       o.sceneGiven ? "scene" : "seed", o.input->string());
  run.scene = start.scene;
  run.seed = start.seed;
  // A length from the command line wins over the recording's. Without either, `run.seconds` keeps
  // the option's default.
  if (!o.secondsGiven && run.script.end) {
    // CheckRunSeconds has seen only the option's value, so the recording's end is held to the same
    // limit here.
    if (*run.script.end > kMaxRunSeconds)
      return fmt::format("the recording {} ends after {} s, more than the most, {}",
                         o.input->string(), *run.script.end, kMaxRunSeconds);
    run.seconds = *run.script.end;
  }
  std::error_code ec;
  if (o.save && fs::exists(*o.save, ec))
    return fmt::format(
        "--save {} exists: a recording plays on a fresh save of its own values, so name a new "
        "file or leave --save out",
        o.save->string());
  return "";
}

// Returns at the first problem with `error` set. The steps that create or empty files come last,
// so a wrong scene number or a missing content folder leaves an older trace file as it was.
CheckedRun Check(const SimulateOptions& o) {
  CheckedRun run;
  run.scene = o.scene;
  run.seed = o.seed;
  run.seconds = o.seconds;
  run.save = o.save;
  if (o.scene < 0 || o.scene > kLastScene) {
    run.error =
        fmt::format("scene {} does not exist: scenes are numbered 0 to {}", o.scene, kLastScene);
    return run;
  }
  if (std::string problem = CheckRunSeconds(o.seconds); !problem.empty()) {
    run.error = "--seconds " + problem;
    return run;
  }
  // The trace file is made anew: it must not be the save or the script it would destroy.
  if (o.trace) {
    // Without a named save the run opens the default one, so that is the path the trace must
    // differ from.
    const fs::path save = o.save.value_or(engine::DefaultSettingsPath(game::core::kGameName));
    if (SameFile(*o.trace, save)) {
      run.error = fmt::format("--trace {} is the save file", o.trace->string());
      return run;
    }
    if (o.input && SameFile(*o.trace, *o.input)) {
      run.error = fmt::format("--trace {} is the input script", o.trace->string());
      return run;
    }
  }
  if (o.input) {
    run.script = LoadInputScript(*o.input);
    if (run.script.error) {
      run.error = "input script " + run.script.error->ToString();
      return run;
    }
    if (run.script.session) {
      run.error = TakeSession(o, run);
      if (!run.error.empty()) return run;
    }
  }
  std::error_code ec;
  // Uses `run.scene`, which a recording may have replaced, so the file tested is the one that will
  // be played.
  const fs::path sceneFile = o.contentDir / BuildList()[static_cast<size_t>(run.scene)];
  if (!fs::is_directory(o.contentDir, ec)) {
    run.error = fmt::format("content folder {} not found", o.contentDir.string());
    return run;
  }
  if (!fs::is_regular_file(sceneFile, ec)) {
    run.error = fmt::format("scene file {} not found", sceneFile.string());
    return run;
  }
  if (o.trace) {
    if (fs::is_directory(*o.trace, ec)) {
      run.error = fmt::format("cannot write trace file {}: it is a folder", o.trace->string());
      return run;
    }
    // Opening empties an existing file, which is why the comparisons with the save and the script
    // stand before it.
    run.traceFile = std::make_unique<std::ofstream>(*o.trace, std::ios::binary | std::ios::trunc);
    if (!*run.traceFile) {
      run.error =
          fmt::format("cannot write trace file {}: {}", o.trace->string(), std::strerror(errno));
      return run;
    }
  }
  if (run.script.session) {
    // Filled before the run, so the values are the store's start, not writes of the game.
    if (!run.save) {
      run.freshSave = std::make_unique<TempFolder>("burglar-session");
      if (!run.freshSave->ok()) {
        run.error = "cannot make a temporary folder for the recording's save";
        return run;
      }
      run.save = run.freshSave->path() / "settings.db";
    }
    engine::StderrDiagnostics quiet(/*quiet=*/true);
    // Closed at the end of this block; RunSimulate opens the same file again with its own
    // diagnostics.
    engine::SqliteSettings fresh(*run.save, &quiet);
    SeedSave(fresh, *run.script.session);
  }
  return run;
}

}  // namespace

int64_t FrameCount(double seconds) {
  // Written as a negated comparison so that NaN, for which `seconds > 0` is false, gives 0 as
  // well.
  if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
  // The small subtraction absorbs rounding: two frame steps whose quotient came out as 2.0000001
  // would otherwise count as 3. 1 s gives 59.999997, rounded up to 60, and 0.02 s gives 1.2,
  // rounded up to 2.
  const double frames = std::ceil(seconds / kFrameStep - 1e-6);
  // Clamped before the conversion, which is undefined for what an int64_t cannot hold.
  return frames < 1 ? 0 : static_cast<int64_t>(std::min(frames, 9.0e18));
}

std::string CheckRunSeconds(double seconds, double maxSeconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return "must be a positive number of seconds";
  // As FrameCount rounds up, 0.01 s passes as one frame; what is refused here is below about a
  // millionth of a frame.
  if (FrameCount(seconds) < 1) return fmt::format("{} is less than one frame (1/60 s)", seconds);
  if (seconds > maxSeconds) return fmt::format("{} is more than the most, {}", seconds, maxSeconds);
  return "";
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Also finds two names of one existing file, such as hard links. It fails when a file is
  // missing, as a trace not yet written is, and then the paths decide.
  if (fs::equivalent(a, b, ec) && !ec) return true;
  std::error_code ecA, ecB;
  // Resolves links in the part of the path that exists and tidies the rest, so "out.txt" and
  // "./out.txt" compare equal. A path that cannot be resolved counts as different.
  const fs::path fullA = fs::weakly_canonical(fs::absolute(a, ecA), ecA);
  const fs::path fullB = fs::weakly_canonical(fs::absolute(b, ecB), ecB);
  return !ecA && !ecB && fullA == fullB;
}

void RunFrames(engine::Engine& engine, InputSink& sink, const std::vector<InputEvent>& events,
               double seconds, Autoplay* bot, const std::function<bool()>& until) {
  engine::SimulatedClock clock(kFrameStep);
  const int64_t frames = FrameCount(seconds);
  // Runs on from frame to frame, so an event is delivered once. The list must be in order of time:
  // an event that is not yet due holds back those behind it.
  size_t next = 0;
  for (int64_t frame = 0; frame < frames; ++frame) {
    const float dt = clock.NextFrameDelta();
    const double frameTime = engine.time().timeExact + dt;  // what the frame's clock will read
    // Several events may fall into one frame. One at 0.02 s misses the first frame, which reads
    // 0.0167 s, and goes into the second, at 0.0333 s. The tolerance keeps an event set exactly on
    // a frame's time from slipping to the next through rounding.
    while (next < events.size() && events[next].t <= frameTime + 1e-9) {
      sink.Deliver(events[next++]);
    }
    if (bot) bot->BeforeFrame(engine, sink, frameTime);
    engine.Step(dt);
    // Asked after the step, so at least one frame is played even when the condition holds from the
    // start.
    if (until && until()) return;
  }
}

int RunSimulate(const SimulateOptions& options, std::ostream& err,
                const std::function<void(const std::string& line)>& onLine) {
  // Declared before the save so that it outlives it: the database is closed before a recording's
  // temporary folder is removed.
  CheckedRun run = Check(options);
  if (!run.error.empty()) {
    err << "burglar: " << run.error << "\n";
    return 2;
  }

  engine::StderrDiagnostics diagnostics(options.quiet);
  engine::SqliteSettings save(run.save.value_or(engine::DefaultSettingsPath(game::core::kGameName)),
                              &diagnostics);
  std::ofstream* traceFile = run.traceFile.get();
  // The lines are passed on as they are made and not read back here, so a long run need not keep
  // them in memory.
  engine::Trace trace(
      [traceFile, &onLine](const std::string& line) {
        if (traceFile) {
          *traceFile << line << '\n';
          // A "save" line is made once its write has been committed; it reaches the file at once,
          // so a run killed at any moment leaves a trace whose saves are all in the database.
          if (line.find(",\"kind\":\"save\"") != std::string::npos) traceFile->flush();
        }
        if (onLine) onLine(line);
      },
      /*keepLines=*/false);
  HeadlessServices services(trace, save, run.seed, diagnostics);
  auto types = CreateTypeRegistry();
  // A failed load sets the status and does not return, so the trace file is still flushed and
  // checked below.
  int status = 0;
  {
    GameEngine game = CreateEngine(*types, services.services(), options.contentDir);
    engine::LoadResult loaded = game.engine->LoadSceneNow(run.scene);
    if (!loaded) {
      err << "burglar: " << loaded.error.ToString() << "\n";
      status = 1;
    } else {
      std::unique_ptr<Autoplay> bot = options.autoplay ? CreateAutoplayBot(run.seed) : nullptr;
      EngineInputSink sink(*game.media.input, *game.media.ui);
      RunFrames(*game.engine, sink, run.script.events, run.seconds, bot.get(), options.until);
    }
  }
  // The game has been destroyed by now, so whatever its teardown may trace is covered too. A
  // stream remembers a failed write, so this one test finds a disk that filled up at any point of
  // the run. It gives status 1 even when the run itself went well.
  if (traceFile) {
    traceFile->flush();
    if (!*traceFile) {
      err << "burglar: writing trace file " << options.trace->string() << " failed\n";
      return 1;
    }
  }
  return status;
}

}  // namespace burglar
