#pragma once
// Passes every call to another store and records each write in a trace as a "save" event.
// Inside a batch the events wait until the batch is committed, so the trace never reports a
// write that a crash could still take back.
#include <string>
#include <utility>
#include <variant>
#include <vector>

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
    Record(key, value);
  }
  std::string GetString(const std::string& key, const std::string& fallback = "") const override {
    return inner_.GetString(key, fallback);
  }
  void SetString(const std::string& key, const std::string& value) override {
    inner_.SetString(key, value);
    Record(key, value);
  }
  bool HasKey(const std::string& key) const override { return inner_.HasKey(key); }
  std::map<std::string, StoredValue> Entries() const override { return inner_.Entries(); }

  void BeginBatch() override {
    ++depth_;
    inner_.BeginBatch();
  }
  void EndBatch() override {
    inner_.EndBatch();
    if (depth_ == 0 || --depth_ > 0) return;
    for (const auto& write : pending_) {
      std::visit([&](const auto& v) { trace_.Save(write.first, v); }, write.second);
    }
    pending_.clear();
  }

 private:
  using Value = std::variant<int32_t, std::string>;

  void Record(const std::string& key, Value value) {
    if (depth_ > 0) {
      pending_.emplace_back(key, std::move(value));
      return;
    }
    std::visit([&](const auto& v) { trace_.Save(key, v); }, value);
  }

  StoredSettings& inner_;
  Trace& trace_;
  int depth_ = 0;
  std::vector<std::pair<std::string, Value>> pending_;
};

}  // namespace engine
