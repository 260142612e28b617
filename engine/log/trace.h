#pragma once
// The trace of a headless run: one JSON object per line with "t" (game seconds), "frame",
// "kind" and the kind's fields. Recording services write into it; the runner writes it out.
//   {"t":0.5,"frame":30,"kind":"log","text":"Load MainMenu"}
//   {"t":..,"kind":"analytics","service":"metrics","event":"level_start","params":{"level":1}}
//   {"t":..,"kind":"analytics","service":"metrics","send":true}
//   {"t":..,"kind":"sound","clip":"chime_bell_positive_ring_02"}
//   {"t":..,"kind":"haptic","preset":"Success"}
//   {"t":..,"kind":"scene","index":1,"name":"level1"}
//   {"t":..,"kind":"save","key":"level","value":1}
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log/analytics_params.h"

namespace engine {

struct Time;

class Trace {
 public:
  // Lines are kept in memory; `sink`, when set, also receives each line as it is made. With
  // `keepLines` false only the sink sees them (long runs that write their trace out).
  explicit Trace(std::function<void(const std::string& line)> sink = nullptr,
                 bool keepLines = true);

  void SetTime(const Time* time) { time_ = time; }  // the engine's clock, for "t" and "frame"

  void Log(std::string_view text);
  // service: "engine", "social", "attribution" or "metrics".
  void Analytics(std::string_view service, std::string_view event, const AnalyticsParams& params);
  void Analytics(std::string_view service, std::string_view event, const AttributionParams& params);
  void AnalyticsSend(std::string_view service);
  void Sound(std::string_view clip);
  void Haptic(std::string_view preset);
  void Scene(int index, std::string_view name);
  void Save(std::string_view key, int32_t value);
  void Save(std::string_view key, std::string_view value);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void Emit(std::string fieldsJson, std::string_view kind);
  const Time* time_ = nullptr;
  std::function<void(const std::string&)> sink_;
  bool keepLines_ = true;
  std::vector<std::string> lines_;
};

}  // namespace engine
