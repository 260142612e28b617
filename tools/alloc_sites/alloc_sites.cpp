// Where steady-state frames allocate. The program runs what the benchmarks count (a level with
// no input after its warm-up, a level under the autoplay bot up to its win, or the bench
// workload's timed frames), records the call stack of every heap allocation those frames make,
// and prints the distinct stacks, most frequent first, with the frames they fell in:
//   burglar_alloc_sites --level 5 --bot
//   burglar_alloc_sites --bench 1000 --frames 600
// Stacks are read with backtrace() and named by addr2line (binutils), one call per object file.
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "app/autoplay.h"
#include "app/bench_workload.h"
#include "app/engine_setup.h"
#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/platform/allocation_count.h"
#include "game/audio/audio_mixer.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/theft/object_logic.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmupFrames = 120;  // as bench/level_step
constexpr int kDepth = 28;
constexpr size_t kMostRecords = 400000;

struct Record {
  std::array<void*, kDepth> stack{};
  int depth = 0;
  int frame = 0;
  bool bot = false;
};

// The recorder is process-wide by nature: operator new calls it through a plain function
// pointer. Records go into storage reserved before recording starts.
struct Recorder {
  std::vector<Record> records;
  bool inside = false;
  int frame = 0;
  bool bot = false;
  uint64_t dropped = 0;
};
Recorder g_recorder;

void Observe(std::size_t) {
  Recorder& r = g_recorder;
  if (r.inside) return;
  r.inside = true;
  if (r.records.size() < r.records.capacity()) {
    Record& rec = r.records.emplace_back();
    rec.depth = backtrace(rec.stack.data(), kDepth);
    rec.frame = r.frame;
    rec.bot = r.bot;
  } else {
    ++r.dropped;
  }
  r.inside = false;
}

void StartRecording() {
  void* warm[4];
  backtrace(warm, 4);  // the first call loads the unwinder, which allocates
  g_recorder.records.reserve(kMostRecords);
  engine::SetAllocationObserver(&Observe);
}
void StopRecording() {
  engine::SetAllocationObserver(nullptr);
}

// "ns::Type::Function at file:line" without parameter lists and template arguments.
std::string Shortened(const std::string& name) {
  std::string out;
  int parens = 0, angles = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 21, "(anonymous namespace)") == 0) {
      out += "{anon}";
      i += 20;
      continue;
    }
    const char c = name[i];
    if (c == '(') ++parens;
    if (c == '<' && parens == 0 && name.compare(i, 2, "<<") != 0) ++angles;
    if (parens == 0 && angles == 0) out += c;
    if (c == ')') parens = std::max(parens - 1, 0);
    if (c == '>' && parens == 0) angles = std::max(angles - 1, 0);
  }
  return out;
}

// "function at file:line" for each address, through addr2line on each object file.
std::map<void*, std::string> NameAddresses(const std::vector<void*>& addresses) {
  std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byObject;
  std::map<void*, std::string> names;
  for (void* a : addresses) {
    Dl_info info{};
    // A return address: the call is the byte before it.
    void* call = static_cast<char*>(a) - 1;
    if (dladdr(call, &info) && info.dli_fname) {
      const auto offset =
          reinterpret_cast<uintptr_t>(call) - reinterpret_cast<uintptr_t>(info.dli_fbase);
      byObject[info.dli_fname].push_back({a, offset});
    }
    names[a] = fmt::format("{}", a);
  }
  for (const auto& [object, list] : byObject) {
    std::string command = fmt::format("addr2line -f -C -p -e '{}'", object);
    for (const auto& entry : list) command += fmt::format(" {:#x}", entry.second);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    char line[4096];
    size_t i = 0;
    while (i < list.size() && fgets(line, sizeof line, pipe)) {
      std::string text(line);
      while (!text.empty() && text.back() == '\n') text.pop_back();
      const std::string source = BURGLAR_SOURCE_DIR "/";
      if (const auto at = text.find(source); at != std::string::npos) text.erase(at, source.size());
      names[list[i].first] = Shortened(text);
      ++i;
    }
    pclose(pipe);
  }
  return names;
}

bool Uninteresting(const std::string& name) {
  return name.starts_with("operator new") || name.find("Observe") != std::string::npos ||
         name.starts_with("{anon}::Count") || name.starts_with("{anon}::Allocate") ||
         name.starts_with("backtrace");
}

// The first `depth` frames of a stack that are not the counter's own, by name: stacks that differ
// only below that (or by an inlined call's place) fall together.
std::vector<std::string> Collapsed(const Record& rec, const std::map<void*, std::string>& names,
                                   int depth) {
  std::vector<std::string> kept;
  for (int i = 0; i < rec.depth && static_cast<int>(kept.size()) < depth; ++i) {
    const std::string& name = names.at(rec.stack[static_cast<size_t>(i)]);
    if (Uninteresting(name)) continue;
    // Of the library's own calls only the outermost is kept: it tells what grew.
    const bool library = name.starts_with("std::") || name.starts_with("__gnu_cxx::");
    if (library && i + 1 < rec.depth &&
        (names.at(rec.stack[static_cast<size_t>(i) + 1]).starts_with("std::") ||
         names.at(rec.stack[static_cast<size_t>(i) + 1]).starts_with("__gnu_cxx::")))
      continue;
    if (name.starts_with("main at") || name.starts_with("__libc_start")) break;
    kept.push_back(name);
  }
  return kept;
}

void Print(int frames, int shown, int depth) {
  const Recorder& r = g_recorder;
  std::vector<void*> addresses;
  for (const Record& rec : r.records)
    addresses.insert(addresses.end(), rec.stack.begin(), rec.stack.begin() + rec.depth);
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
  const auto names = NameAddresses(addresses);

  std::map<std::vector<std::string>, std::vector<const Record*>> byStack;
  uint64_t engine = 0, bot = 0;
  for (const Record& rec : r.records) {
    (rec.bot ? bot : engine)++;
    byStack[Collapsed(rec, names, depth)].push_back(&rec);
  }
  std::cout << fmt::format(
      "{} counted frames: {} engine allocations ({:.3f} a frame), {} the bot's "
      "({:.3f} a frame){}\n",
      frames, engine, frames ? double(engine) / frames : 0.0, bot,
      frames ? double(bot) / frames : 0.0,
      r.dropped ? fmt::format(", {} not recorded", r.dropped) : "");
  std::vector<std::pair<const std::vector<std::string>*, const std::vector<const Record*>*>> order;
  for (const auto& [stack, recs] : byStack) order.push_back({&stack, &recs});
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.second->size() > b.second->size();
  });
  int printed = 0;
  for (const auto& [stack, recs] : order) {
    if (printed++ >= shown) break;
    std::vector<int> inFrames;
    for (const Record* rec : *recs) inFrames.push_back(rec->frame);
    inFrames.erase(std::unique(inFrames.begin(), inFrames.end()), inFrames.end());
    std::cout << fmt::format("\n{} allocations{} in {} frames (first {}, last {}):\n", recs->size(),
                             recs->front()->bot ? " (bot)" : "", inFrames.size(), inFrames.front(),
                             inFrames.back());
    for (const std::string& name : *stack) std::cout << "    " << name << "\n";
  }
}

void ResetGameStatics() {
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
}

bool LevelOver(const engine::Ref<engine::SceneObject>& levelObject) {
  if (!levelObject) return true;
  const game::core::GameLogic* logic = game::core::Global::GameLogic.get();
  return logic && logic->interface_won && logic->interface_won->activeInHierarchy();
}

// A level as bench/level_step runs it; returns the counted frames, or -1.
int RunLevel(int index, bool withBot, int frames) {
  ResetGameStatics();
  engine::RecordingDiagnostics diagnostics;
  const std::unique_ptr<engine::TypeRegistry> types = burglar::CreateTypeRegistry();
  engine::Services services;
  services.diagnostics = &diagnostics;
  burglar::GameEngine game = burglar::CreateEngine(*types, services, burglar::DefaultContentDir());
  const engine::LoadResult loaded = game.engine->LoadSceneNow(index);
  if (!loaded) {
    std::cerr << "burglar_alloc_sites: " << loaded.error.ToString() << "\n";
    return -1;
  }
  engine::Engine& world = *game.engine;
  int counted = 0;
  if (!withBot) {
    for (int i = 0; i < kWarmupFrames; ++i) world.Step(kFrame);
    StartRecording();
    for (int i = 0; i < frames; ++i) {
      g_recorder.frame = i;
      world.Step(kFrame);
    }
    StopRecording();
    counted = frames;
  } else {
    std::unique_ptr<burglar::Autoplay> bot = burglar::CreateAutoplayBot(1);
    burglar::EngineInputSink sink(*game.media.input, *game.media.ui);
    const engine::Ref<engine::SceneObject> player = game::core::Global::Player;
    for (int i = 0; i < frames && !world.isSceneLoadPending() && !LevelOver(player); ++i) {
      const double now = world.time().timeExact + kFrame;
      if (i == kWarmupFrames) StartRecording();
      g_recorder.frame = i;
      g_recorder.bot = true;
      bot->BeforeFrame(world, sink, now);
      g_recorder.bot = false;
      const size_t before = g_recorder.records.size();
      world.Step(kFrame);
      // The frame that ends the level is not counted, as in the benchmark.
      if (world.isSceneLoadPending() || LevelOver(player)) {
        g_recorder.records.resize(std::min(before, g_recorder.records.size()));
        break;
      }
      if (i >= kWarmupFrames) ++counted;
    }
    StopRecording();
  }
  game = {};
  ResetGameStatics();
  return counted;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Call stacks of the heap allocations of steady-state frames"};
  int level = 0, bench = -1, frames = 0, shown = 40, depth = 8;
  bool withBot = false;
  app.add_option("--level", level, "Level to run (1-6)")->check(CLI::Range(1, 6));
  app.add_option("--bench", bench, "Run the bench workload with this many residents")
      ->check(CLI::Range(0, 100000));
  app.add_flag("--bot", withBot, "Play the level with the autoplay bot up to its end");
  app.add_option("--frames", frames, "Frames to count (default 600; the bot: 3600)")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--show", shown, "Distinct stacks to print")->check(CLI::Range(1, 100000));
  app.add_option("--depth", depth, "Calls of each stack to tell stacks apart by")
      ->check(CLI::Range(1, kDepth));
  CLI11_PARSE(app, argc, argv);
  if ((level == 0) == (bench < 0)) {
    std::cerr << "burglar_alloc_sites: give one of --level and --bench\n";
    return 1;
  }
  int counted = 0;
  if (level > 0) {
    counted = RunLevel(level, withBot, frames ? frames : (withBot ? 3600 : 600));
    if (counted < 0) return 1;
  } else {
    burglar::BenchOptions options;
    options.residents = bench;
    options.frames = frames ? frames : 600;
    options.beforeTimedFrames = StartRecording;
    const burglar::BenchResult result = burglar::RunBenchWorkload(options);
    StopRecording();
    if (!result.error.empty()) {
      std::cerr << "burglar_alloc_sites: " << result.error << "\n";
      return 1;
    }
    counted = options.frames;
  }
  Print(counted, shown, depth);
  return 0;
}
