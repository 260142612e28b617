/*
 * Supplies the services an engine was not given, so its code can call each one without a null
 * check. Warnings go to stderr, settings and random numbers come from MemorySettings and
 * SeededRandom, and the network reads as not reachable; the log, analytics and tracking clients
 * drop what they get. FillDefaultServices stores pointers into the object it returns, so that
 * object must live as long as the Services it filled is in use.
 */
#include "engine/core/default_services.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/platform/haptics.h"
#include "engine/storage/memory_settings.h"

namespace engine {
namespace {

class DiscardLog final : public GameLog {
 public:
  void Write(std::string_view) override {}
};

class ErrorStreamDiagnostics final : public Diagnostics {
 public:
  void Warn(std::string_view m) override {
    // A string_view need not end in NUL, so the length is passed along with the pointer.
    std::fprintf(stderr, "[engine] warning: %.*s\n", static_cast<int>(m.size()), m.data());
  }
  void Info(std::string_view) override {}
};

// splitmix64: small, fast and the same on every platform.
class SeededRandom final : public Random {
 public:
  SeededRandom() { Seed(1); }
  int32_t Range(int32_t min, int32_t max) override {
    if (max <= min) return min;
    // max is excluded: Range(3, 7) has span 4 and gives 3 to 6. The 64-bit subtraction keeps a
    // span such as INT32_MIN to INT32_MAX from overflowing.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int32_t>(min + static_cast<int64_t>(Next() % span));
  }
  float Range(float min, float max) override {
    // Value() can reach 1, so unlike the integer Range this one can return max. When max - min
    // overflows to infinity, the result falls back to min.
    const float v = min + (max - min) * Value();
    return std::isfinite(v) ? v : min;
  }
  float Value() override {
    // The top 24 bits, as many as a float holds exactly, are divided by their largest value,
    // 16777215, so both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(Next() >> 40) /
                              static_cast<double>((1u << 24) - 1));
  }
  void Seed(uint64_t seed) override { state_ = seed; }

 private:
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint64_t state_ = 1;
};

class NoNetwork final : public Reachability {
 public:
  NetworkReachability Current() const override { return NetworkReachability::NotReachable; }
};

class NoEngineAnalytics final : public EngineAnalyticsClient {
 public:
  void CustomEvent(const std::string&, const AnalyticsParams&) override {}
};
class NoSocial final : public SocialEventsClient {
 public:
  void Init(const std::string&) override {}
  void LogAppEvent(const std::string&) override {}
};
class NoAttribution final : public AttributionClient {
 public:
  void Init(const std::string&, const std::string&) override {}
  void Start() override {}
  void TrackRichEvent(const std::string&, const AttributionParams&) override {}
};
class NoMetrics final : public ProductMetricsClient {
 public:
  void ReportEvent(const std::string&, const AnalyticsParams&) override {}
  void SendBufferedEvents() override {}
};

class Defaults final : public DefaultServices {
 public:
  DiscardLog log;
  ErrorStreamDiagnostics diagnostics;
  MemorySettings settings;
  NullHaptics haptics;
  SeededRandom random;
  NoNetwork reachability;
  NoEngineAnalytics engineAnalytics;
  NoSocial social;
  NoAttribution attribution;
  NoMetrics metrics;
};

}  // namespace

std::unique_ptr<DefaultServices> FillDefaultServices(Services& s) {
  auto d = std::make_unique<Defaults>();
  if (!s.log) s.log = &d->log;
  if (!s.diagnostics) s.diagnostics = &d->diagnostics;
  if (!s.settings) s.settings = &d->settings;
  if (!s.haptics) s.haptics = &d->haptics;
  if (!s.random) s.random = &d->random;
  if (!s.reachability) s.reachability = &d->reachability;
  if (!s.engineAnalytics) s.engineAnalytics = &d->engineAnalytics;
  if (!s.social) s.social = &d->social;
  if (!s.attribution) s.attribution = &d->attribution;
  if (!s.metrics) s.metrics = &d->metrics;
  return d;
}

}  // namespace engine
