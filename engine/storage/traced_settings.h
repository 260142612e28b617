#pragma once
// Passes every call to another store and records each write in a trace as a "save" event.
#include "engine/log/trace.h"
#include "engine/storage/stored_settings.h"

namespace engine {

class TracedSettings final : public StoredSettings {
 public:
  TracedSettings(StoredSettings& inner, Trace& trace) : inner_(inner), trace_(trace) {}

  int32_t GetInt(const std::string& key, int32_t fallback = 0) const override {
    return inner_.GetInt(key, fallback);
  }
  void SetInt(const std::string& key, int32_t value) override {
    inner_.SetInt(key, value);
    trace_.Save(key, value);
  }
  std::string GetString(const std::string& key, const std::string& fallback = "") const override {
    return inner_.GetString(key, fallback);
  }
  void SetString(const std::string& key, const std::string& value) override {
    inner_.SetString(key, value);
    trace_.Save(key, value);
  }
  bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }

 private:
  StoredSettings& inner_;
  Trace& trace_;
};

}  // namespace engine
