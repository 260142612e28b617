/*
 * Turns analytics calls into compact JSON lines and appends them to one log shared by four small
 * client objects. A client method converts its parameters with ToJson, EventLine adds the service
 * and event names, and Append writes through the owner's single stream, so lines of different
 * services stand in call order.
 */
#include "engine/platform/analytics_file.h"

#include <system_error>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Visiting the variant stores each value under its own JSON type, so a number is written unquoted.
// A repeated key keeps its last value.
nlohmann::json ToJson(const AnalyticsParams& params) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : params)
    std::visit([&out, &name = key](const auto& v) { out[name] = v; }, value);
  return out;
}

nlohmann::json ToJson(const AttributionParams& params) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : params) out[key] = value;
  return out;
}

std::string EventLine(const char* service, const std::string& name, nlohmann::json params) {
  nlohmann::json line = {{"service", service}, {"event", name}};
  if (!params.empty()) line["params"] = std::move(params);
  // Event names and values come from game code; replace invalid UTF-8 rather than throw.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

FileAnalytics::FileAnalytics(std::filesystem::path file, std::string* problem)
    : file_(std::move(file)) {
  std::error_code ec;
  // A failure here is not reported by itself: it shows up as the failed open below.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  out_.open(file_, std::ios::app);
  if (!out_.is_open() && problem)
    *problem = "cannot open the analytics log " + file_.string() + " for appending";
}

void FileAnalytics::Append(const std::string& line) {
  if (!out_.is_open()) return;
  out_ << line << '\n';
  // Flushing per line hands the event to the system at once, so a later crash of the process does
  // not lose it.
  out_.flush();
}

void FileAnalytics::EngineEvents::CustomEvent(const std::string& name,
                                              const AnalyticsParams& params) {
  owner_.Append(EventLine("engine", name, ToJson(params)));
}

void FileAnalytics::SocialEvents::LogAppEvent(const std::string& name) {
  owner_.Append(EventLine("social", name, nlohmann::json::object()));
}

void FileAnalytics::SocialEvents::Initialize(std::function<void()> completion) {
  // Set before the callback runs, so a completion that asks IsInitialized gets true.
  initialized_ = true;
  if (completion) completion();
}

void FileAnalytics::AttributionEvents::TrackRichEvent(const std::string& name,
                                                      const AttributionParams& params) {
  owner_.Append(EventLine("attribution", name, ToJson(params)));
}

void FileAnalytics::MetricsEvents::ReportEvent(const std::string& name,
                                               const AnalyticsParams& params) {
  owner_.Append(EventLine("metrics", name, ToJson(params)));
}

void FileAnalytics::MetricsEvents::SendBufferedEvents() {
  owner_.Append(nlohmann::json({{"service", "metrics"}, {"send", true}}).dump());
}

}  // namespace engine
