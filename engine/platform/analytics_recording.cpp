/*
 * Keeps calls from four analytics clients in one list, in call order, and mirrors events and send
 * requests to the trace if there is one. Most methods go through Event or Setup; attribution
 * events and send requests build their entries directly because they use a different trace call or
 * parameter type. The list is read back whole or filtered by service.
 */
#include "engine/platform/analytics_recording.h"

#include "engine/log/trace.h"

namespace engine {

RecordingAnalytics::RecordingAnalytics(Trace* trace) : trace_(trace) {}

// Returns copies, so the result stays valid after Clear or further calls.
std::vector<AnalyticsCall> RecordingAnalytics::Events(const std::string& service) const {
  std::vector<AnalyticsCall> out;
  for (const AnalyticsCall& c : calls_)
    if (c.service == service && !c.send && c.setup.empty()) out.push_back(c);
  return out;
}

std::vector<AnalyticsCall> RecordingAnalytics::CallsOf(const std::string& service) const {
  std::vector<AnalyticsCall> out;
  for (const AnalyticsCall& c : calls_)
    if (c.service == service) out.push_back(c);
  return out;
}

void RecordingAnalytics::Event(const std::string& service, const std::string& name,
                               AnalyticsParams params) {
  // The trace must read the parameters before the next line moves them away.
  if (trace_) trace_->Analytics(service, name, params);
  calls_.push_back(AnalyticsCall{service, name, std::move(params), false, {}});
}

// Takes only the name of the call, so keys passed to set-up methods never enter the list.
void RecordingAnalytics::Setup(const std::string& service, const std::string& call) {
  calls_.push_back(AnalyticsCall{service, {}, {}, false, call});
}

void RecordingAnalytics::EngineEvents::CustomEvent(const std::string& name,
                                                   const AnalyticsParams& params) {
  owner_.Event("engine", name, params);
}

void RecordingAnalytics::SocialEvents::Init(const std::string&) {
  owner_.Setup("social", "Init");
}

void RecordingAnalytics::SocialEvents::LogAppEvent(const std::string& name) {
  owner_.Event("social", name, {});
}

void RecordingAnalytics::SocialEvents::Initialize(std::function<void()> completion) {
  ++initializeCalls;
  owner_.Setup("social", "Initialize");
  // The outcome is stored before the completion runs, so the callback can read it through
  // IsInitialized. The completion is called even when initSucceeds is false.
  initialized = initSucceeds;
  if (completion) completion();
}

void RecordingAnalytics::SocialEvents::ActivateApp() {
  ++activateCalls;
  owner_.Setup("social", "ActivateApp");
}

void RecordingAnalytics::AttributionEvents::Init(const std::string&, const std::string&) {
  owner_.Setup("attribution", "Init");
}

void RecordingAnalytics::AttributionEvents::Start() {
  owner_.Setup("attribution", "Start");
}

void RecordingAnalytics::AttributionEvents::TrackRichEvent(const std::string& name,
                                                           const AttributionParams& params) {
  // The trace gets the original string parameters; the copy below only changes the container type
  // so that the entry fits the common list.
  if (owner_.trace_) owner_.trace_->Analytics("attribution", name, params);
  AnalyticsParams kept;
  for (const auto& [k, v] : params) kept.emplace_back(k, v);
  owner_.calls_.push_back(AnalyticsCall{"attribution", name, std::move(kept), false, {}});
}

void RecordingAnalytics::AttributionEvents::SetDeveloperKey(const std::string& devKey) {
  developerKey = devKey;
  owner_.Setup("attribution", "SetDeveloperKey");
}

void RecordingAnalytics::AttributionEvents::SetDebugMode(bool on) {
  debugMode = on;
  owner_.Setup("attribution", "SetDebugMode");
}

void RecordingAnalytics::AttributionEvents::Initialize(const std::string& devKey,
                                                       const std::string& callback) {
  initializedKey = devKey;
  callbackObject = callback;
  owner_.Setup("attribution", "Initialize");
}

void RecordingAnalytics::MetricsEvents::ReportEvent(const std::string& name,
                                                    const AnalyticsParams& params) {
  owner_.Event("metrics", name, params);
}

void RecordingAnalytics::MetricsEvents::SendBufferedEvents() {
  if (owner_.trace_) owner_.trace_->AnalyticsSend("metrics");
  // With no event name and the send flag set, this entry is left out by Events. After two
  // ReportEvent calls and one send, Events("metrics") gives two entries and CallsOf("metrics")
  // three.
  owner_.calls_.push_back(AnalyticsCall{"metrics", {}, {}, true, {}});
}

}  // namespace engine
