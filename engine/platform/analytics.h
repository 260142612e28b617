#pragma once
// Clients of the four outside analytics services. The game's facade calls them; the engine
// provides recording clients (tests, traces) and local ones that append JSON lines to a file.
#include <functional>
#include <string>

#include "engine/log/analytics_params.h"

namespace engine {

// The engine's own analytics: custom events with parameters.
class EngineAnalyticsClient {
 public:
  virtual ~EngineAnalyticsClient() = default;
  virtual void CustomEvent(const std::string& name, const AnalyticsParams& params) = 0;
};

// A social network's app-event logger: events by name only.
class SocialEventsClient {
 public:
  virtual ~SocialEventsClient() = default;
  virtual void Init(const std::string& appId) = 0;
  virtual void LogAppEvent(const std::string& name) = 0;
  // Start-up: whether initialization has completed; initialize, with a completion callback that
  // is called once when it has finished, successfully or not; record an app activation.
  virtual bool IsInitialized() const { return false; }
  virtual void Initialize(std::function<void()> completion) {
    if (completion) completion();
  }
  virtual void ActivateApp() {}
};

// Install attribution: rich events with string parameters.
class AttributionClient {
 public:
  virtual ~AttributionClient() = default;
  virtual void Init(const std::string& devKey, const std::string& appId) = 0;
  virtual void Start() = 0;
  virtual void TrackRichEvent(const std::string& name, const AttributionParams& params) = 0;
  // Start-up: the developer key, debug mode, and initialization with the key and the name of the
  // scene object that receives the service's callbacks. Keys are settings: never log them.
  virtual void SetDeveloperKey(const std::string& /*devKey*/) {}
  virtual void SetDebugMode(bool /*on*/) {}
  virtual void Initialize(const std::string& /*devKey*/, const std::string& /*callbackObject*/) {}
};

// Product metrics: events with parameters, buffered until a send request.
class ProductMetricsClient {
 public:
  virtual ~ProductMetricsClient() = default;
  virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual void SendBufferedEvents() = 0;
};

// The four clients of one implementation, as set-up code hands them on.
struct AnalyticsClients {
  EngineAnalyticsClient* engine = nullptr;
  SocialEventsClient* social = nullptr;
  AttributionClient* attribution = nullptr;
  ProductMetricsClient* metrics = nullptr;
};

}  // namespace engine
