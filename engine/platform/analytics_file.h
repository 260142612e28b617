#pragma once
// Local analytics clients: each event and send request is appended as one JSON line to a file
// (by default "analytics.jsonl" in the data directory), for example
//   {"service":"metrics","event":"level_start","params":{"level":1,"level_diff":"easy"}}
//   {"service":"metrics","send":true}
// Set-up calls (keys, debug mode, initialization) are settings and are never written.
// A file that cannot be opened is reported once through `problem` and the events are dropped.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/analytics.h"

namespace engine {

class FileAnalytics {
 public:
  explicit FileAnalytics(std::filesystem::path file, std::string* problem = nullptr);
  FileAnalytics(const FileAnalytics&) = delete;
  FileAnalytics& operator=(const FileAnalytics&) = delete;

  static std::filesystem::path DefaultFile(const std::filesystem::path& dataDir) {
    return dataDir / "analytics.jsonl";
  }
  AnalyticsClients clients() { return {&engine, &social, &attribution, &metrics}; }
  bool isOpen() const { return out_.is_open(); }
  const std::filesystem::path& file() const { return file_; }

  class EngineEvents final : public EngineAnalyticsClient {
   public:
    explicit EngineEvents(FileAnalytics& owner) : owner_(owner) {}
    void CustomEvent(const std::string& name, const AnalyticsParams& params) override;

   private:
    FileAnalytics& owner_;
  };
  class SocialEvents final : public SocialEventsClient {
   public:
    explicit SocialEvents(FileAnalytics& owner) : owner_(owner) {}
    void Init(const std::string&) override {}
    void LogAppEvent(const std::string& name) override;
    bool IsInitialized() const override { return initialized_; }
    void Initialize(std::function<void()> completion) override;

   private:
    FileAnalytics& owner_;
    bool initialized_ = false;
  };
  class AttributionEvents final : public AttributionClient {
   public:
    explicit AttributionEvents(FileAnalytics& owner) : owner_(owner) {}
    void Init(const std::string&, const std::string&) override {}
    void Start() override {}
    void TrackRichEvent(const std::string& name, const AttributionParams& params) override;

   private:
    FileAnalytics& owner_;
  };
  class MetricsEvents final : public ProductMetricsClient {
   public:
    explicit MetricsEvents(FileAnalytics& owner) : owner_(owner) {}
    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
    void SendBufferedEvents() override;

   private:
    FileAnalytics& owner_;
  };

  EngineEvents engine{*this};
  SocialEvents social{*this};
  AttributionEvents attribution{*this};
  MetricsEvents metrics{*this};

 private:
  void Append(const std::string& line);
  std::filesystem::path file_;
  std::ofstream out_;
};

}  // namespace engine
