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

void BM_WindowFrame(benchmark::State& state) {
  std::string error;
  auto view = burglar::OffscreenView::Open(kWidth, kHeight, burglar::DefaultContentDir(), error);
  if (!view) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  ResetGameStatics();
  engine::RecordingDiagnostics diagnostics;
  auto types = burglar::CreateTypeRegistry();
  engine::Services services;
  services.diagnostics = &diagnostics;
  burglar::GameEngine game = burglar::CreateEngine(*types, services, burglar::DefaultContentDir());
  view->Attach(*game.engine);
  const engine::LoadResult loaded = game.engine->LoadSceneNow(static_cast<int>(state.range(0)));
  if (!loaded) {
    state.SkipWithError(loaded.error.ToString().c_str());
    return;
  }
  for (int i = 0; i < kWarmupFrames; ++i) game.engine->Step(kFrame);
  for (auto _ : state) {
    game.engine->Step(kFrame);
    benchmark::DoNotOptimize(view->Capture());
  }
  state.SetLabel(view->description());
  view->Detach(*game.engine);
  game = {};
  ResetGameStatics();
}
BENCHMARK(BM_WindowFrame)->DenseRange(1, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The auction over level 2 with `range(0)` lots on offer (0 to 4); with any, the lot on show is
// its item's model drawn in its place by a camera of its own, over the level drawn below.
void BM_AuctionFrame(benchmark::State& state) {
  std::string error;
  auto view = burglar::OffscreenView::Open(kWidth, kHeight, burglar::DefaultContentDir(), error);
  if (!view) {
    state.SkipWithError(("no OpenGL: " + error).c_str());
    return;
  }
  ResetGameStatics();
  engine::RecordingDiagnostics diagnostics;
  engine::MemorySettings settings;
  const char* const lots[] = {"Armchair", "Piano", "Statue", "Sofa"};
  for (int i = 0; i < state.range(0); ++i) settings.SetInt(lots[i], 1);
  auto types = burglar::CreateTypeRegistry();
  engine::Services services;
  services.diagnostics = &diagnostics;
  services.settings = &settings;
  burglar::GameEngine game = burglar::CreateEngine(*types, services, burglar::DefaultContentDir());
  view->Attach(*game.engine);
  const engine::LoadResult loaded = game.engine->LoadSceneNow(2);
  if (!loaded) {
    state.SkipWithError(loaded.error.ToString().c_str());
    return;
  }
  game.engine->Step(kFrame);
  engine::Binding open;
  open.target = game.engine->FindObject("Level");
  open.operation = "LoadAuction";
  if (!open.Invoke()) {
    state.SkipWithError("no Level:LoadAuction");
    return;
  }
  for (int i = 0; i < kWarmupFrames; ++i) game.engine->Step(kFrame);
  for (auto _ : state) {
    game.engine->Step(kFrame);
    benchmark::DoNotOptimize(view->Capture());
  }
  view->Detach(*game.engine);
  game = {};
  ResetGameStatics();
}
BENCHMARK(BM_AuctionFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
