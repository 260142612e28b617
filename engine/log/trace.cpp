/*
 * Turns engine events into single-line JSON records. Each event method builds its own fields as an
 * ordered object, Members strips the braces, and Emit puts the shared head in front, then gives
 * the line to the sink and, when lines are kept, to the list. The clock is read inside Emit, so
 * events recorded before SetTime carry time 0 and frame 0.
 */
#include "engine/log/trace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/time/time.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// The double whose shortest text is the float's shortest text, so the line reads back as the
// same float ("0.1", not "0.10000000149011612").
double FloatForJson(float value) {
  char buffer[32];
  // The range stops one byte short of the buffer because to_chars writes no terminator and strtod
  // needs one.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

Json ToJson(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, float>) {
          return FloatForJson(v);
        } else {
          return v;
        }
      },
      value);
}

// Members of a JSON object as text without the braces: `"a":1,"b":2`.
std::string Members(const Json& object) {
  // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.substr(1, text.size() - 2);
}

}  // namespace

Trace::Trace(std::function<void(const std::string& line)> sink, bool keepLines)
    : sink_(std::move(sink)), keepLines_(keepLines) {}

void Trace::Log(std::string_view text) {
  Emit(Members(Json{{"text", text}}), "log");
}

void Trace::Analytics(std::string_view service, std::string_view event,
                      const AnalyticsParams& params) {
  Json fields;
  fields["service"] = service;
  fields["event"] = event;
  // An explicit object makes empty params print as {}; a default Json would print null.
  Json object = Json::object();
  for (const auto& [key, value] : params) object[key] = ToJson(value);
  fields["params"] = std::move(object);
  Emit(Members(fields), "analytics");
}

void Trace::Analytics(std::string_view service, std::string_view event,
                      const AttributionParams& params) {
  Json fields;
  fields["service"] = service;
  fields["event"] = event;
  Json object = Json::object();
  for (const auto& [key, value] : params) object[key] = value;
  fields["params"] = std::move(object);
  Emit(Members(fields), "analytics");
}

void Trace::AnalyticsSend(std::string_view service) {
  Json fields;
  fields["service"] = service;
  fields["send"] = true;
  Emit(Members(fields), "analytics");
}

void Trace::Sound(std::string_view clip) {
  Emit(Members(Json{{"clip", clip}}), "sound");
}

void Trace::Haptic(std::string_view preset) {
  Emit(Members(Json{{"preset", preset}}), "haptic");
}

void Trace::Scene(int index, std::string_view name) {
  Json fields;
  fields["index"] = index;
  fields["name"] = name;
  Emit(Members(fields), "scene");
}

void Trace::Save(std::string_view key, int32_t value) {
  Json fields;
  fields["key"] = key;
  fields["value"] = value;
  Emit(Members(fields), "save");
}

void Trace::Save(std::string_view key, std::string_view value) {
  Json fields;
  fields["key"] = key;
  fields["value"] = value;
  Emit(Members(fields), "save");
}

void Trace::Emit(std::string fieldsJson, std::string_view kind) {
  // Rounded to whole microseconds to keep the text short: 1.23456789 becomes 1.234568.
  double t = time_ ? std::round(time_->timeExact * 1e6) / 1e6 : 0.0;
  int64_t frame = time_ ? time_->frameCount : 0;
  Json head;
  head["t"] = t;
  head["frame"] = frame;
  head["kind"] = kind;
  std::string line = head.dump();
  // The head {"t":0.5,"frame":30,"kind":"log"} loses its last brace here, so the fields can follow
  // a comma and the brace is put back after them.
  line.pop_back();  // reopen the object for the kind's fields
  if (!fieldsJson.empty()) line.append(",").append(fieldsJson);
  line.push_back('}');
  // The sink must run before the line is moved into the list, which leaves the string unspecified.
  if (sink_) sink_(line);
  if (keepLines_) lines_.push_back(std::move(line));
}

}  // namespace engine
