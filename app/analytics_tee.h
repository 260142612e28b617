/*
 * Wraps two client sets in forwarding adapters, one adapter per client interface, and hands these
 * out as a single set that can be used wherever one set is expected. Calls run synchronously on
 * the caller's thread and reach the first client, then the second, except in the social
 * Initialize, where the order is reversed. The adapters keep just two borrowed pointers each and
 * no state of their own, so nothing is queued, filtered or checked for null here.
 */
#pragma once
// Analytics clients that pass every call to two sets of clients: the first answers the
// questions (whether a service is initialized) and calls the completion, the second only
// hears the calls. The window sends its analytics both to the local file and to its trace.
#include <functional>
#include <string>
#include <utility>

#include "engine/platform/analytics.h"

namespace burglar {

class AnalyticsTee {
 public:
  // Every client of both sets must be set and outlive this.
  AnalyticsTee(engine::AnalyticsClients first, engine::AnalyticsClients second)
      : engine_(first.engine, second.engine),
        social_(first.social, second.social),
        attribution_(first.attribution, second.attribution),
        metrics_(first.metrics, second.metrics) {}
  // clients() gives out addresses of the members below, so the object must stay where it is;
  // deleting the copy operations also keeps the compiler from generating moves.
  AnalyticsTee(const AnalyticsTee&) = delete;
  AnalyticsTee& operator=(const AnalyticsTee&) = delete;

  // The pointers are borrowed and die with this object. The braces fill the struct by position, so
  // their order has to match its fields.
  engine::AnalyticsClients clients() { return {&engine_, &social_, &attribution_, &metrics_}; }

 private:
  class Engine final : public engine::EngineAnalyticsClient {
   public:
    Engine(engine::EngineAnalyticsClient* a, engine::EngineAnalyticsClient* b) : a_(a), b_(b) {}
    void CustomEvent(const std::string& name, const engine::AnalyticsParams& params) override {
      a_->CustomEvent(name, params);
      b_->CustomEvent(name, params);
    }

   private:
    engine::EngineAnalyticsClient* a_;
    engine::EngineAnalyticsClient* b_;
  };
  class Social final : public engine::SocialEventsClient {
   public:
    Social(engine::SocialEventsClient* a, engine::SocialEventsClient* b) : a_(a), b_(b) {}
    void Init(const std::string& appId) override {
      a_->Init(appId);
      b_->Init(appId);
    }
    void LogAppEvent(const std::string& name) override {
      a_->LogAppEvent(name);
      b_->LogAppEvent(name);
    }
    // The second client's state is never consulted: if only that one is initialized, the answer is
    // still false.
    bool IsInitialized() const override { return a_->IsInitialized(); }
    // The second client goes first so that it has heard the call even if the first runs the
    // completion before returning. It gets an empty function, which it must test before calling;
    // handing it the real one could run the completion twice.
    void Initialize(std::function<void()> completion) override {
      b_->Initialize(nullptr);
      a_->Initialize(std::move(completion));
    }
    void ActivateApp() override {
      a_->ActivateApp();
      b_->ActivateApp();
    }

   private:
    engine::SocialEventsClient* a_;
    engine::SocialEventsClient* b_;
  };
  class Attribution final : public engine::AttributionClient {
   public:
    Attribution(engine::AttributionClient* a, engine::AttributionClient* b) : a_(a), b_(b) {}
    void Init(const std::string& devKey, const std::string& appId) override {
      a_->Init(devKey, appId);
      b_->Init(devKey, appId);
    }
    void Start() override {
      a_->Start();
      b_->Start();
    }
    void TrackRichEvent(const std::string& name, const engine::AttributionParams& params) override {
      a_->TrackRichEvent(name, params);
      b_->TrackRichEvent(name, params);
    }
    void SetDeveloperKey(const std::string& devKey) override {
      a_->SetDeveloperKey(devKey);
      b_->SetDeveloperKey(devKey);
    }
    void SetDebugMode(bool on) override {
      a_->SetDebugMode(on);
      b_->SetDebugMode(on);
    }
    // Unlike the social completion, callbackObject is passed to both clients.
    void Initialize(const std::string& devKey, const std::string& callbackObject) override {
      a_->Initialize(devKey, callbackObject);
      b_->Initialize(devKey, callbackObject);
    }

   private:
    engine::AttributionClient* a_;
    engine::AttributionClient* b_;
  };
  class Metrics final : public engine::ProductMetricsClient {
   public:
    Metrics(engine::ProductMetricsClient* a, engine::ProductMetricsClient* b) : a_(a), b_(b) {}
    void ReportEvent(const std::string& name, const engine::AnalyticsParams& params) override {
      a_->ReportEvent(name, params);
      b_->ReportEvent(name, params);
    }
    void SendBufferedEvents() override {
      a_->SendBufferedEvents();
      b_->SendBufferedEvents();
    }

   private:
    engine::ProductMetricsClient* a_;
    engine::ProductMetricsClient* b_;
  };

  Engine engine_;
  Social social_;
  Attribution attribution_;
  Metrics metrics_;
};

}  // namespace burglar
