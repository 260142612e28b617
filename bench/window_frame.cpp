// The window's frame at 540 x 960: each level stepped at 60 frames per second of game time with
// every frame drawn offscreen by the OpenGL renderer (Mesa's software renderer under Xvfb, or
// SDL's offscreen driver without a display), the burglar standing at the car. The time is the
// whole frame, game and draw, with the picture read back so that the drawing has finished (as a
// window's buffer swap waits for it). Skipped where no OpenGL 3.3 context can be made.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/engine_setup.h"
#include "app/render_offscreen.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/storage/memory_settings.h"
#include "game/audio/audio_mixer.h"
#include "game/core/global.h"
#include "game/theft/object_logic.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 60;
constexpr int kWidth = 540;
constexpr int kHeight = 960;

void ResetGameStatics() {
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
}

// A level drawn offscreen at 540 x 960 by a fresh engine, `settings` as its save (none: the
// engine's own). Undone, with the game's statics reset, when it goes.
class ViewedLevel {
 public:
  // False, with the benchmark told why, when there is no OpenGL or the scene does not load.
  bool Open(benchmark::State& state, int scene, engine::StoredSettings* settings = nullptr) {
    std::string error;
    view_ = burglar::OffscreenView::Open(kWidth, kHeight, burglar::DefaultContentDir(), error);
    if (!view_) {
      state.SkipWithError(("no OpenGL: " + error).c_str());
      return false;
    }
    ResetGameStatics();
    types_ = burglar::CreateTypeRegistry();
    engine::Services services;
    services.diagnostics = &diagnostics_;
    services.settings = settings;
    game_ = burglar::CreateEngine(*types_, services, burglar::DefaultContentDir());
    view_->Attach(*game_.engine);
    const engine::LoadResult loaded = game_.engine->LoadSceneNow(scene);
    if (!loaded) {
      state.SkipWithError(loaded.error.ToString().c_str());
      return false;
    }
    return true;
  }
  ~ViewedLevel() {
    if (!game_.engine) return;
    view_->Detach(*game_.engine);
    game_ = {};
    ResetGameStatics();
  }

  engine::Engine& engine() { return *game_.engine; }
  burglar::OffscreenView& view() { return *view_; }

 private:
  std::unique_ptr<burglar::OffscreenView> view_;
  engine::RecordingDiagnostics diagnostics_;
  std::unique_ptr<engine::TypeRegistry> types_;
  burglar::GameEngine game_;
};

void BM_WindowFrame(benchmark::State& state) {
  ViewedLevel level;
  if (!level.Open(state, static_cast<int>(state.range(0)))) return;
  for (int i = 0; i < kWarmupFrames; ++i) level.engine().Step(kFrame);
  for (auto _ : state) {
    level.engine().Step(kFrame);
    benchmark::DoNotOptimize(level.view().Capture());
  }
  state.SetLabel(level.view().description());
}
BENCHMARK(BM_WindowFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The auction over level 2 with `range(0)` lots on offer (0 to 4); with any, the lot on show is
// its item's model drawn in its place by a camera of its own, over the level drawn below.
void BM_AuctionFrame(benchmark::State& state) {
  engine::MemorySettings settings;
  const char* const lots[] = {"Armchair", "Piano", "Statue", "Sofa"};
  for (int i = 0; i < state.range(0); ++i) settings.SetInt(lots[i], 1);
  ViewedLevel level;
  if (!level.Open(state, 2, &settings)) return;
  level.engine().Step(kFrame);
  engine::Binding open;
  open.target = level.engine().FindObject("Level");
  open.operation = "LoadAuction";
  if (!open.Invoke()) {
    state.SkipWithError("no Level:LoadAuction");
    return;
  }
  for (int i = 0; i < kWarmupFrames; ++i) level.engine().Step(kFrame);
  for (auto _ : state) {
    level.engine().Step(kFrame);
    benchmark::DoNotOptimize(level.view().Capture());
  }
}
BENCHMARK(BM_AuctionFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
