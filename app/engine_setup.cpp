/*
 * Assembles what a run of the game needs: the type registry, a set of services and the engine with
 * its physics, navigation and media. HeadlessServices works on a trace and a save handed in by the
 * caller, while DesktopServices opens its own save and can make its own trace. Both hand out
 * pointers to their own members, so the services object must outlive the engine that CreateEngine
 * builds with them.
 */
#include "app/engine_setup.h"

#include <random>
#include <utility>

#include "engine/nav/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "game/register_types.h"
#include "game/services/services_binding.h"

namespace burglar {

// The position is the scene's index: launch is 0 and level N is N, which the demo relies on when
// it starts at scene 0. Inserting a scene shifts those after it.
const std::vector<std::string>& BuildList() {
  static const std::vector<std::string> list = {
      "scenes/launch.json", "scenes/level1.json", "scenes/level2.json", "scenes/level3.json",
      "scenes/level4.json", "scenes/level5.json", "scenes/level6.json",
  };
  return list;
}

std::filesystem::path DefaultContentDir() {
  return BURGLAR_CONTENT_DIR;
}

std::unique_ptr<engine::TypeRegistry> CreateTypeRegistry() {
  auto types = std::make_unique<engine::TypeRegistry>();
  engine::RegisterPhysicsTypes(*types);
  engine::RegisterNavTypes(*types);
  engine::RegisterMediaTypes(*types);
  RegisterGameTypes(*types);
  return types;
}

// The trace, save and diagnostics belong to the caller and must outlive this object.
HeadlessServices::HeadlessServices(engine::Trace& trace, engine::StoredSettings& save,
                                   uint64_t seed, engine::Diagnostics& diagnostics)
    : trace_(trace),
      diagnostics_(diagnostics),
      log_(trace),
      settings_(save, trace),
      haptics_(&trace),
      random_(seed),
      analytics_(&trace) {}

engine::Services HeadlessServices::services() {
  engine::Services s;
  s.log = &log_;
  s.diagnostics = &diagnostics_;
  s.settings = &settings_;
  s.haptics = &haptics_;
  s.random = &random_;
  s.reachability = &reachability_;
  s.AttachAnalytics(analytics_.clients());
  s.trace = &trace_;
  return s;
}

uint64_t FreshSeed() {
  std::random_device device;
  // Two 32-bit draws fill the halves: 1 and 2 give 0x100000002. The cast must come before the
  // shift, as shifting a 32-bit value by 32 is undefined.
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

void DesktopServices::Log::Write(std::string_view line) {
  if (log_)
    log_->Write(line);
  else
    stdout_.Write(line);
  // Traced in both cases, whichever log took the line.
  trace_.Log(line);
}

DesktopServices::DesktopServices(const std::filesystem::path& savePath, engine::GameLog* log)
    : DesktopServices(savePath, FreshSeed(), nullptr,
                      std::make_unique<engine::Trace>(nullptr, /*keepLines=*/false), log) {}

DesktopServices::DesktopServices(const std::filesystem::path& savePath, uint64_t seed,
                                 engine::Trace& trace, engine::GameLog* log)
    : DesktopServices(savePath, seed, &trace, nullptr, log) {}

// The other two constructors end here, giving either `trace` or `own`. Members are initialised in
// the order the class declares them, so ownTrace_ must be declared before trace_, and
// analyticsProblem_ before analytics_, which gets its address.
DesktopServices::DesktopServices(const std::filesystem::path& savePath, uint64_t seed,
                                 engine::Trace* trace, std::unique_ptr<engine::Trace> own,
                                 engine::GameLog* log)
    : ownTrace_(std::move(own)),
      trace_(trace ? *trace : *ownTrace_),
      log_(log, trace_),
      save_(savePath, &diagnostics_),
      settings_(save_, trace_),
      haptics_(&trace_),
      random_(seed),
      analytics_(engine::FileAnalytics::DefaultFile(savePath.parent_path()), &analyticsProblem_),
      tracedAnalytics_(&trace_),
      // The traced clients answer, as in a headless run.
      analyticsTee_(tracedAnalytics_.clients(), analytics_.clients()) {
  // A problem with the analytics file becomes a warning, and the run goes on.
  if (!analyticsProblem_.empty()) diagnostics_.Warn(analyticsProblem_);
}

engine::Services DesktopServices::services() {
  engine::Services s;
  s.log = &log_;
  s.diagnostics = &diagnostics_;
  s.settings = &settings_;
  s.haptics = &haptics_;
  s.random = &random_;
  s.reachability = &reachability_;
  s.AttachAnalytics(analyticsTee_.clients());
  s.trace = &trace_;
  return s;
}

GameEngine CreateEngine(const engine::TypeRegistry& types, engine::Services services,
                        const std::filesystem::path& contentDir, engine::AudioOutput* audio) {
  engine::EngineConfig config;
  config.contentDir = contentDir;
  config.buildList = BuildList();
  config.services = services;
  GameEngine game;
  // The config is moved from here and must not be read afterwards.
  game.engine = std::make_unique<engine::Engine>(std::move(config), types);
  engine::AddPhysics(*game.engine);
  engine::AddNavigation(*game.engine);
  game.media = engine::AddMediaSubsystems(*game.engine, audio);
  // The publisher layer's static facades report through this run's services from the start,
  // whichever scene the run begins in.
  Quillmoor::Scripts::Utils::ServicesBinding::Bind(*game.engine);
  return game;
}

}  // namespace burglar
