/*
 * Keeps settings in memory as typed values under string keys; reads return the caller's fallback
 * when the key is missing.
 */
#include "engine/storage/memory_settings.h"

namespace engine {

int32_t MemorySettings::GetInt(const std::string& key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // A value stored under another type also yields the fallback, without conversion.
  const auto* value = std::get_if<int32_t>(&it->second);
  return value ? *value : fallback;
}

void MemorySettings::SetInt(const std::string& key, int32_t value) {
  values_[key] = value;
}

std::string MemorySettings::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : fallback;
}

void MemorySettings::SetString(const std::string& key, const std::string& value) {
  // Replaces the earlier value, even an integer, so GetInt on this key then falls back.
  values_[key] = value;
}

bool MemorySettings::HasKey(const std::string& key) const {
  return values_.count(key) > 0;
}

}  // namespace engine
