#pragma once
// Recording analytics clients (tests, headless runs): every call is kept in one ordered list and
// each event and send request is also written to the trace, when one is given. Set-up calls
// (keys, debug mode, initialization) are kept for tests but never traced.
//
//   engine::RecordingAnalytics analytics(&trace);
//   services.AttachAnalytics(analytics.clients());   // sets the four client pointers
#include <string>
#include <vector>

#include "engine/platform/analytics.h"

namespace engine {

class Trace;

// One call as the recording clients saw it.
struct AnalyticsCall {
  std::string service;     // "engine", "social", "attribution" or "metrics"
  std::string event;       // the event name; empty for a send request and set-up calls
  AnalyticsParams params;  // attribution's string parameters are kept as strings
  bool send = false;       // a product-metrics send request
  std::string setup;       // a set-up call: "Init", "Start", "SetDeveloperKey", "SetDebugMode",
                           // "Initialize", "ActivateApp"; empty for events
};

class RecordingAnalytics {
 public:
  explicit RecordingAnalytics(Trace* trace = nullptr);
  RecordingAnalytics(const RecordingAnalytics&) = delete;
  RecordingAnalytics& operator=(const RecordingAnalytics&) = delete;

  AnalyticsClients clients() { return {&engine, &social, &attribution, &metrics}; }

  class EngineEvents final : public EngineAnalyticsClient {
   public:
    explicit EngineEvents(RecordingAnalytics& owner) : owner_(owner) {}
    void CustomEvent(const std::string& name, const AnalyticsParams& params) override;

   private:
    RecordingAnalytics& owner_;
  };

  class SocialEvents final : public SocialEventsClient {
   public:
    explicit SocialEvents(RecordingAnalytics& owner) : owner_(owner) {}
    void Init(const std::string& appId) override;
    void LogAppEvent(const std::string& name) override;
    bool IsInitialized() const override { return initialized; }
    // Completes at once, with `initSucceeds` as the outcome.
    void Initialize(std::function<void()> completion) override;
    void ActivateApp() override;

    bool initialized = false;  // already initialized before anyone asks
    bool initSucceeds = true;  // outcome of Initialize
    int initializeCalls = 0;
    int activateCalls = 0;

   private:
    RecordingAnalytics& owner_;
  };

  class AttributionEvents final : public AttributionClient {
   public:
    explicit AttributionEvents(RecordingAnalytics& owner) : owner_(owner) {}
    void Init(const std::string& devKey, const std::string& appId) override;
    void Start() override;
    void TrackRichEvent(const std::string& name, const AttributionParams& params) override;
    void SetDeveloperKey(const std::string& devKey) override;
    void SetDebugMode(bool on) override;
    void Initialize(const std::string& devKey, const std::string& callbackObject) override;

    // The last values passed to the set-up calls (kept in memory only).
    std::string developerKey;
    bool debugMode = false;
    std::string initializedKey;
    std::string callbackObject;

   private:
    RecordingAnalytics& owner_;
  };

  class MetricsEvents final : public ProductMetricsClient {
   public:
    explicit MetricsEvents(RecordingAnalytics& owner) : owner_(owner) {}
    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
    void SendBufferedEvents() override;

   private:
    RecordingAnalytics& owner_;
  };

  EngineEvents engine{*this};
  SocialEvents social{*this};
  AttributionEvents attribution{*this};
  MetricsEvents metrics{*this};

  // Every call in order, events and set-up alike.
  const std::vector<AnalyticsCall>& calls() const { return calls_; }
  // The events (no send requests, no set-up calls) of one service, in order.
  std::vector<AnalyticsCall> Events(const std::string& service) const;
  // The calls of one service, in order (events, sends and set-up).
  std::vector<AnalyticsCall> CallsOf(const std::string& service) const;
  void Clear() { calls_.clear(); }

 private:
  void Event(const std::string& service, const std::string& name, AnalyticsParams params);
  void Setup(const std::string& service, const std::string& call);
  Trace* trace_;
  std::vector<AnalyticsCall> calls_;
};

}  // namespace engine
