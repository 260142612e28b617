#pragma once
// The engine's connections to the outside world, chosen when the engine is created: real ones
// for the window, recording ones for tests and headless runs. Not owned by the engine; any left
// null is replaced by a quiet default (in-memory settings, no-op analytics, seed 1 random).
#include "engine/log/game_log.h"
#include "engine/log/trace.h"
#include "engine/platform/analytics.h"
#include "engine/platform/haptics.h"
#include "engine/platform/random.h"
#include "engine/platform/reachability.h"
#include "engine/storage/stored_settings.h"

namespace engine {

struct Services {
  GameLog* log = nullptr;
  Diagnostics* diagnostics = nullptr;
  StoredSettings* settings = nullptr;
  Haptics* haptics = nullptr;
  Random* random = nullptr;
  Reachability* reachability = nullptr;
  EngineAnalyticsClient* engineAnalytics = nullptr;
  SocialEventsClient* social = nullptr;
  AttributionClient* attribution = nullptr;
  ProductMetricsClient* metrics = nullptr;
  Trace* trace = nullptr;  // optional: scene loads are recorded here too

  void AttachAnalytics(const AnalyticsClients& clients) {
    engineAnalytics = clients.engine;
    social = clients.social;
    attribution = clients.attribution;
    metrics = clients.metrics;
  }
};

}  // namespace engine
