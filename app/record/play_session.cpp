/*
 * Prepares what a window session starts from and routes its input. Prepare settles the scene, save
 * path and seed and opens the output files; Begin then builds the chain of input sinks on the live
 * engine. Before each step, BeforeFrame sends script and bot events into gameInput_, the same
 * entry the player's input uses when neither is playing. Finish closes the recording and reports
 * write failures.
 */
#include "app/record/play_session.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/simulate.h"
#include "app/window_main.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/storage/settings_path.h"
#include "engine/storage/sqlite_settings.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_name.h"

namespace burglar {

namespace fs = std::filesystem;

PlaySession::PlaySession()
    : trace_(
          [this](const std::string& line) {
            recentTrace_.Add(line);
            // traceOut_ is looked up for each line, since Prepare opens the file only after this
            // constructor has made the trace.
            if (!traceOut_) return;
            *traceOut_ << line << '\n';
            // As in simulate: a "save" line reaches the file at once.
            if (line.find(",\"kind\":\"save\"") != std::string::npos) traceOut_->flush();
          },
          /*keepLines=*/false) {}

// Defined here because the header only forward-declares Autoplay, and unique_ptr needs the
// complete type to delete it.
PlaySession::~PlaySession() = default;

std::unique_ptr<PlaySession> PlaySession::Prepare(const WindowOptions& o, std::string& error) {
  std::unique_ptr<PlaySession> s(new PlaySession());
  s->replay_ = o.replay.has_value();
  s->referenceScreen_ = o.trace || o.record || o.replay || o.autoplay;
  s->pacer_ = StepPacer(/*controls=*/o.replay || o.autoplay);
  s->scene_ = o.scene;

  // Every check before a file is made or a save opened.
  std::error_code ec;
  if (!fs::is_directory(o.contentDir, ec)) {
    error = fmt::format("content folder {} not found", o.contentDir.string());
    return nullptr;
  }
  if (o.replay) {
    if (o.save) {
      error = "--save cannot be given with --replay: a replay plays on a fresh save of its own";
      return nullptr;
    }
    s->script_ = LoadInputScript(*o.replay);
    if (s->script_.error) {
      error = "input script " + s->script_.error->ToString();
      return nullptr;
    }
    // A script without a session line leaves the scene and seed to the options; one with it fixes
    // both, so giving either as well is refused as a contradiction.
    if (const auto& start = s->script_.session) {
      if (o.sceneGiven || o.seed) {
        error = fmt::format("--{} cannot be given with the recording {}, which names its own",
                            o.sceneGiven ? "scene" : "seed", o.replay->string());
        return nullptr;
      }
      s->scene_ = start->scene;
    }
  }
  const fs::path playerSave = o.save.value_or(engine::DefaultSettingsPath(game::core::kGameName));
  struct Output {
    const char* option;
    const std::optional<fs::path>& file;
  };
  const Output outputs[] = {{"--trace", o.trace}, {"--record", o.record}};
  // Opening an output truncates it, so each path is compared with the save and the script while
  // those files are still intact.
  for (const Output& out : outputs) {
    if (!out.file) continue;
    if (out.file->empty()) {
      error = fmt::format("{} needs a file name", out.option);
      return nullptr;
    }
    // Checked for a replay too: it does not play on the player's save, but must not write
    // over it either.
    if (SameFile(*out.file, playerSave)) {
      error = fmt::format("{} {} is the save file", out.option, out.file->string());
      return nullptr;
    }
    if (o.replay && SameFile(*out.file, *o.replay)) {
      error = fmt::format("{} {} is the input script", out.option, out.file->string());
      return nullptr;
    }
    if (fs::is_directory(*out.file, ec)) {
      error = fmt::format("cannot write {} {}: it is a folder", out.option, out.file->string());
      return nullptr;
    }
  }
  // Two streams truncating and writing one file would overwrite each other's lines.
  if (o.trace && o.record && SameFile(*o.trace, *o.record)) {
    error = fmt::format("--trace and --record are the same file {}", o.trace->string());
    return nullptr;
  }

  if (o.trace) {
    s->traceOut_ = std::make_unique<std::ofstream>(*o.trace, std::ios::binary | std::ios::trunc);
    if (!*s->traceOut_) {
      error =
          fmt::format("cannot write trace file {}: {}", o.trace->string(), std::strerror(errno));
      return nullptr;
    }
    s->traceFile_ = o.trace;
  }
  if (o.record) {
    s->recorder_ = SessionRecorder::Open(*o.record, error);
    if (!s->recorder_) return nullptr;
  }

  if (o.replay) {
    s->tempSave_.emplace("burglar-replay");
    if (!s->tempSave_->ok()) {
      error = "cannot make a temporary folder for the replay's save";
      return nullptr;
    }
    s->savePath_ = s->tempSave_->path() / "settings.db";
    // The store exists only inside this block, so it is destroyed, with the recorded values
    // written, before the caller can open the same path through savePath(). Without a session line
    // the replay starts from an empty folder.
    if (s->script_.session) {
      engine::SqliteSettings fresh(s->savePath_);
      SeedSave(fresh, *s->script_.session);
    }
  } else {
    s->savePath_ = playerSave;
  }
  // The recording's seed wins, then the option, then a fresh one. The bot is created from the same
  // number, so this has to be settled first.
  s->seed_ = s->script_.session ? s->script_.session->seed : o.seed.value_or(FreshSeed());
  if (o.autoplay) s->bot_ = CreateAutoplayBot(s->seed_);
  return s;
}

// Call this once before the first BeforeFrame: until then gameInput_ points at the sink that drops
// everything, and script events delivered there would be lost.
void PlaySession::Begin(engine::Engine& engine, const engine::StoredSettings& save) {
  engineInput_ = std::make_unique<EngineInputSink>(*engine.Get<engine::Input>(),
                                                   *engine.Get<engine::UISystem>());
  gameInput_ = engineInput_.get();
  if (recorder_) {
    recorder_->Begin(SessionStart{scene_, seed_, save.Entries()});
    const engine::Time& time = engine.time();
    // The recording sink wraps the engine sink, so script and bot events are recorded too when a
    // replay or bot session is itself recorded. The clock is held by reference and read at each
    // event, giving the time the coming step will end at, the same sum BeforeFrame compares
    // against.
    recording_ = std::make_unique<RecordingSink>(*engineInput_, *recorder_, [&time] {
      return time.timeExact + static_cast<double>(kFrameStep);
    });
    gameInput_ = recording_.get();
  }
}

InputSink& PlaySession::playerInput() {
  if (replaying() || bot_) return noInput_;
  return *gameInput_;
}

void PlaySession::BeforeFrame(engine::Engine& engine) {
  const double frameTime = engine.time().timeExact + static_cast<double>(kFrameStep);
  // Delivery stops at the first event that is not yet due, so events go out in script order. With
  // the clock at 1.00 and a step of 0.02, for example, everything up to 1.02 goes in now; the 1e-9
  // keeps rounding from pushing an event one step late.
  while (next_ < script_.events.size() && script_.events[next_].t <= frameTime + 1e-9)
    gameInput_->Deliver(script_.events[next_++]);
  if (bot_) bot_->BeforeFrame(engine, *gameInput_, frameTime);
}

bool PlaySession::ReadyToStep(const engine::Engine& engine) {
  // A recording replays to the moment its session ended, then waits there.
  if (pausedAtEnd_ || !script_.end || engine.time().timeExact < *script_.end - 1e-9) return true;
  pausedAtEnd_ = true;
  pacer_.SetPaused(true);
  return false;
}

bool PlaySession::Finish(const engine::Engine& engine, std::string& error) {
  if (recorder_) {
    // The end line is written before ok() is asked, so a failure on that last line is reported as
    // well.
    recorder_->End(engine.time().timeExact);
    if (!recorder_->ok()) {
      error = fmt::format("writing recording {} failed", recorder_->file().string());
      return false;
    }
  }
  if (traceOut_) {
    // Buffered lines may not have reached the file yet; flushing first lets the stream state show
    // a late write error.
    traceOut_->flush();
    if (!*traceOut_) {
      error = fmt::format("writing trace file {} failed", traceFile_->string());
      return false;
    }
  }
  return true;
}

std::string PlaySession::Status(const engine::Engine& engine) const {
  if (!replaying() && !bot_) return "";
  std::string text = fmt::format("{:.2f} s", engine.time().timeExact);
  if (replaying()) text += fmt::format("  event {}/{}", next_, script_.events.size());
  if (bot_) text += "  bot";
  // Speeds below 1 are shown as a fraction: 0.25 gives "x1/4", while 2 gives "x2".
  text += pacer_.speed() >= 1.0 ? fmt::format("  x{:g}", pacer_.speed())
                                : fmt::format("  x1/{:g}", 1.0 / pacer_.speed());
  if (pacer_.paused()) text += "  paused";
  return text;
}

}  // namespace burglar
