/*
 * Looks up settings by name, first in the environment, then in a map filled once from a JSON file.
 * Load works out the path and passes it to FromFile; Find builds the variable name at each lookup,
 * so a changed file is seen only after loading again. A failed read still gives a usable object
 * that answers from the environment.
 */
#include "engine/platform/analytics_service_keys.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

std::filesystem::path ServiceKeys::DefaultFile(std::string_view appName) {
  std::filesystem::path base;
  // A variable that is set but empty counts as unset, so HOME is tried next.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    return {};
  }
  return base / std::string(appName) / "services.json";
}

// Different names can give the same variable: "ad.id" and "ad_id" both end in AD_ID.
std::string ServiceKeys::EnvironmentName(std::string_view appName, std::string_view name) {
  std::string out;
  const auto append = [&out](std::string_view part) {
    for (char c : part) {
      // The character functions are undefined for negative values, which a plain char may hold.
      const auto u = static_cast<unsigned char>(c);
      out += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
    }
  };
  append(appName);
  out += '_';
  append(name);
  return out;
}

ServiceKeys ServiceKeys::Load(std::string_view appName, std::string* problem) {
  const std::filesystem::path file = DefaultFile(appName);
  if (file.empty()) {
    // Even without a file the object needs the application name, since Find builds variable names
    // from it.
    ServiceKeys keys;
    keys.appName_ = appName;
    return keys;
  }
  return FromFile(appName, file, problem);
}

ServiceKeys ServiceKeys::FromFile(std::string_view appName, const std::filesystem::path& file,
                                  std::string* problem) {
  ServiceKeys keys;
  keys.appName_ = appName;
  std::error_code ec;
  // The error code keeps this from throwing; a path that cannot be checked is treated like a
  // missing file.
  if (!std::filesystem::exists(file, ec)) return keys;
  std::ifstream in(file);
  if (!in) {
    if (problem) *problem = file.string() + ": cannot be read";
    return keys;
  }
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    // The parser's own message may quote the file's text, so only the place is given.
    if (problem) *problem = file.string() + ": not a JSON object of service keys; nothing read";
    return keys;
  }
  std::string skipped;
  for (const auto& [name, value] : doc.items()) {
    if (value.is_string()) {
      keys.file_[name] = value.get<std::string>();
    } else {
      // Only names are collected, not values: {"a": "x", "b": 3, "c": null} keeps a and reports
      // "b, c".
      skipped += (skipped.empty() ? "" : ", ") + name;
    }
  }
  if (!skipped.empty() && problem)
    *problem = file.string() + ": values that are not strings were skipped: " + skipped;
  return keys;
}

std::optional<std::string> ServiceKeys::Find(std::string_view name) const {
  // An empty variable does not hide the file's value.
  if (const char* env = std::getenv(EnvironmentName(appName_, name).c_str()); env && *env)
    return env;
  if (auto it = file_.find(name); it != file_.end()) return it->second;
  return std::nullopt;
}

std::string ServiceKeys::Get(std::string_view name, const std::string& fallback) const {
  return Find(name).value_or(fallback);
}

}  // namespace engine
