/*
 * Plays a scene for a set game time while an offscreen view draws its frames, then writes the last
 * one as a PNG. CheckOptions turns the options into an input script and a list of calls, or into a
 * message that ends the run early. RunScreenshot then opens the view and the save, builds the
 * engine on them, plays one frame, makes the calls and plays what is left. The view is attached
 * before the scene loads and read before it is detached.
 */
#include "app/render_screenshot.h"

#include <cmath>
#include <memory>
#include <ostream>

#include <fmt/format.h>

#include "app/autoplay.h"
#include "app/engine_setup.h"
#include "app/input_script.h"
#include "app/input_sink.h"
#include "app/inspector/inspector_picture.h"
#include "app/inspector/phase_times.h"
#include "app/render_offscreen.h"
#include "app/simulate.h"
#include "engine/log/game_log.h"
#include "engine/render/gl/png_file.h"
#include "engine/storage/memory_settings.h"
#include "engine/storage/sqlite_settings.h"

namespace burglar {

namespace fs = std::filesystem;

namespace {

struct Call {
  std::string object;
  std::string operation;
};

std::string CheckOptions(const ScreenshotOptions& o, InputScript& script,
                         std::vector<Call>& calls) {
  // The tests go from cheap to costly and stop at the first problem. `script` and `calls` are
  // complete only when the result is "".
  if (o.scene < 0 || o.scene > kLastScene)
    return fmt::format("scene {} does not exist: scenes are numbered 0 to {}", o.scene, kLastScene);
  // The limit of 3600 s comes to 216,000 frames.
  if (const std::string problem = CheckRunSeconds(o.seconds, 3600); !problem.empty())
    return "--seconds " + problem;
  std::error_code ec;
  if (!fs::is_directory(o.contentDir, ec))
    return fmt::format("content folder {} not found", o.contentDir.string());
  if (o.out.empty()) return "--out names no file";
  // A bare name such as "shot.png" has no parent path, so the working folder is tested in its
  // place.
  if (fs::is_directory(o.out, ec)) return fmt::format("--out {} is a folder", o.out.string());
  // Checked before the run, which may move a damaged save aside and takes a while.
  const fs::path outFolder = o.out.has_parent_path() ? o.out.parent_path() : fs::path(".");
  if (!fs::is_directory(outFolder, ec))
    return fmt::format("--out {}: folder {} not found", o.out.string(), outFolder.string());
  // Writing the picture would replace the save's or the script's contents.
  if ((o.save && SameFile(o.out, *o.save)) || (o.input && SameFile(o.out, *o.input)))
    return fmt::format("--out {} is the save file or the input script", o.out.string());
  if (o.input) {
    script = LoadInputScript(*o.input);
    if (script.error) return "input script " + script.error->ToString();
  }
  for (const std::string& c : o.calls) {
    // The last colon splits the pair, so an object's name may hold colons itself: "A:B:Open" gives
    // object "A:B" and operation "Open". A missing half is refused.
    const std::size_t colon = c.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == c.size())
      return fmt::format("--call '{}': expected OBJECT:OPERATION", c);
    calls.push_back({c.substr(0, colon), c.substr(colon + 1)});
  }
  return "";
}

}  // namespace

int RunScreenshot(const ScreenshotOptions& o, std::ostream& out, std::ostream& err) {
  InputScript script;
  std::vector<Call> calls;
  if (std::string problem = CheckOptions(o, script, calls); !problem.empty()) {
    err << "burglar: " << problem << "\n";
    return 2;
  }

  std::string error;
  // Opened before the save, so a machine without OpenGL fails with the save untouched.
  std::unique_ptr<OffscreenView> view = OffscreenView::Open(o.width, o.height, o.contentDir, error);
  if (!view) {
    err << "burglar: cannot draw offscreen: " << error << "\n";
    return 1;
  }

  engine::StderrDiagnostics diagnostics(true);
  std::unique_ptr<engine::StoredSettings> save;
  if (o.save)
    save = std::make_unique<engine::SqliteSettings>(*o.save, &diagnostics);
  else
    save = std::make_unique<engine::MemorySettings>();
  engine::Trace trace;
  HeadlessServices services(trace, *save, o.seed, diagnostics);
  auto types = CreateTypeRegistry();
  int status = 0;
  {
    // The game holds references to the types, the services and the view, so it lives in this inner
    // scope and is gone before them.
    GameEngine game = CreateEngine(*types, services.services(), o.contentDir);
    view->Attach(*game.engine);
    PhaseTimes phases;
    if (o.inspector) game.engine->SetPhaseObserver(&phases);
    engine::LoadResult loaded = game.engine->LoadSceneNow(o.scene);
    if (!loaded) {
      err << "burglar: " << loaded.error.ToString() << "\n";
      return 1;
    }
    std::unique_ptr<Autoplay> bot = o.autoplay ? CreateAutoplayBot(o.seed) : nullptr;
    EngineInputSink sink(*game.media.input, *game.media.ui);
    // The script's times count from the start of the run, the first frame included.
    std::vector<InputEvent> first, rest;
    // RunFrames starts at the head of the list it is given, so the script is split between the two
    // runs; handing it over whole twice would deliver the early events again. An event at 0.01 s
    // goes into `first`, one at 0.02 s into `rest`.
    for (const InputEvent& e : script.events)
      (e.t <= kFrameStep + 1e-9 ? first : rest).push_back(e);
    RunFrames(*game.engine, sink, first, kFrameStep, bot.get());
    for (const Call& c : calls) {
      engine::Binding binding;
      binding.target = game.engine->FindObject(c.object);
      binding.operation = c.operation;
      // A failed call makes the exit status 1 but stops nothing: the other calls, the remaining
      // frames and the picture still follow.
      if (!binding.Invoke()) {
        err << "burglar: --call " << c.object << ":" << c.operation
            << ": no such object, or it has no such operation\n";
        status = 1;
      }
    }
    // For 1 s, one frame has been played and 59 are left. A run of a single frame skips this.
    if (o.seconds > kFrameStep)
      RunFrames(*game.engine, sink, rest, o.seconds - kFrameStep, bot.get());
    if (o.inspector) {
      // Unhooked before the overlay is drawn, so the times handed to it are those of the run's own
      // frames.
      game.engine->SetPhaseObserver(nullptr);
      if (std::string problem =
              DrawInspectorPicture(*view, *game.engine, o.select, trace.lines(), &phases);
          !problem.empty()) {
        view->Detach(*game.engine);
        err << "burglar: " << problem << "\n";
        return 1;
      }
    }
    // Taken after the overlay, which is drawn through the same view. The picture owns its pixels,
    // so the view can be detached before the file is written.
    Picture shot = view->Capture();
    view->Detach(*game.engine);
    if (!engine::WritePng(o.out, shot.width, shot.height, shot.rgba, error)) {
      err << "burglar: " << error << "\n";
      return 1;
    }
  }
  out << "wrote " << o.out.string() << " (" << o.width << "x" << o.height << ", scene " << o.scene
      << " after " << o.seconds << " s; " << view->description() << ")\n";
  return status;
}

}  // namespace burglar
