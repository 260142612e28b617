#pragma once
// Stored settings kept in memory only (tests, and the fallback when nothing can be saved).
// A key holds either an integer or a string; writing the other kind replaces it.
#include <map>
#include <string>
#include <variant>

#include "engine/storage/stored_settings.h"

namespace engine {

class MemorySettings final : public StoredSettings {
 public:
  using Value = StoredValue;

  int32_t GetInt(const std::string& key, int32_t fallback = 0) const override;
  void SetInt(const std::string& key, int32_t value) override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  std::map<std::string, StoredValue> Entries() const override { return values_; }

  const std::map<std::string, Value>& values() const { return values_; }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace engine
