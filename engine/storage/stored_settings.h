#pragma once
// Stored settings: 32-bit integers and strings by key, outliving the process.
//
// Writes made while a SettingsBatch is open are kept together: a store that saves to disk
// commits them as one transaction when the outermost batch closes, so a crash leaves the state
// before the batch or after it, never part of it. Batches nest; reads see every write at once.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

using StoredValue = std::variant<int32_t, std::string>;

class StoredSettings {
 public:
  virtual ~StoredSettings() = default;
  virtual int32_t GetInt(const std::string& key, int32_t fallback = 0) const = 0;
  virtual void SetInt(const std::string& key, int32_t value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  // Every key held with its value, in key order (tools that show the save).
  virtual std::map<std::string, StoredValue> Entries() const = 0;

  // Used through SettingsBatch; a store that keeps nothing on disk has nothing to group.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
};

// Groups the writes of one game step (see above) for as long as it lives.
class SettingsBatch {
 public:
  explicit SettingsBatch(StoredSettings& settings) : settings_(settings) { settings_.BeginBatch(); }
  ~SettingsBatch() { settings_.EndBatch(); }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  StoredSettings& settings_;
};

}  // namespace engine
