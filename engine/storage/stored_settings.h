#pragma once
// Stored settings: 32-bit integers and strings by key, outliving the process.
#include <cstdint>
#include <string>

namespace engine {

class StoredSettings {
 public:
  virtual ~StoredSettings() = default;
  virtual int32_t GetInt(const std::string& key, int32_t fallback = 0) const = 0;
  virtual void SetInt(const std::string& key, int32_t value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
};

}  // namespace engine
