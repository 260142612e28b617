#pragma once
// An engine with recording services and nothing loaded, for the publisher-layer tests. The
// facades' process-wide statics are put back to their start values for each world.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/platform/analytics_recording.h"
#include "engine/platform/reachability_fixed.h"
#include "engine/storage/memory_settings.h"
#include "game/services/level_length_timer.h"
#include "game/services/my_ads.h"
#include "game/services/my_analytics.h"
#include "game/services/services_binding.h"

namespace test {

struct ServicesWorld {
  engine::Trace trace;
  engine::RecordingGameLog log;
  engine::RecordingDiagnostics diagnostics;
  engine::MemorySettings settings;
  engine::RecordingAnalytics analytics{&trace};
  engine::RecordingReachability reachability{engine::NetworkReachability::ReachableViaLocalArea};
  engine::TypeRegistry types;  // behaviours are added in code, not loaded from files
  std::unique_ptr<engine::Engine> world;

  ServicesWorld() {
    Quillmoor::Scripts::MyAnalytics::MyAnalytics::ResetStatics();
    Quillmoor::Scripts::MyAds::MyAds::ResetStatics();
  }
  ~ServicesWorld() { world.reset(); }

  // Creates the engine; stored settings may be filled first.
  engine::Engine& Start(std::vector<std::string> buildList = {},
                        std::filesystem::path contentDir = BURGLAR_CONTENT_DIR) {
    engine::EngineConfig config;
    config.contentDir = std::move(contentDir);
    config.buildList = std::move(buildList);
    config.services.log = &log;
    config.services.diagnostics = &diagnostics;
    config.services.settings = &settings;
    config.services.reachability = &reachability;
    config.services.trace = &trace;
    config.services.AttachAnalytics(analytics.clients());
    world = std::make_unique<engine::Engine>(std::move(config), types);
    trace.SetTime(&world->time());
    Quillmoor::Scripts::Utils::ServicesBinding::Bind(*world);  // as the game binds its engine
    return *world;
  }

  template <class T>
  T& Add(const std::string& name) {
    return *world->CreateObject(name).AddComponent<T>();
  }

  // Runs whole frames of 1/60 s for `seconds` of game time.
  void Run(double seconds) {
    const long frames = std::lround(seconds * 60.0);
    for (long i = 0; i < frames; ++i) world->Step(1.0f / 60.0f);
  }

  std::vector<std::string> LogLinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log.lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
};

}  // namespace test
