#pragma once
// Keys and ids of the outside services (developer keys, SDK keys, app keys, ad-unit ids). They
// are settings of the installation, not content, so they are read from
//   1. the environment: the application's name and the key's, in upper case with '_' for every
//      other character (app "burglar", "MyAppsFlyer.devKey" -> BURGLAR_MYAPPSFLYER_DEVKEY), else
//   2. the config file $XDG_CONFIG_HOME/<app>/services.json (~/.config when unset), a flat
//      JSON object of string values: {"MyAppsFlyer.devKey": "..."}.
// A name found in neither gives nothing, and the caller keeps the value it had. Values are never
// written to logs, traces or problem messages.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class ServiceKeys {
 public:
  // Reads the config file now (a missing file is no problem); the environment is read at Find.
  // A malformed file or a non-string value is described in `problem` (where, never what).
  static ServiceKeys Load(std::string_view appName, std::string* problem = nullptr);
  static ServiceKeys FromFile(std::string_view appName, const std::filesystem::path& file,
                              std::string* problem = nullptr);
  // $XDG_CONFIG_HOME/<appName>/services.json; empty when neither it nor HOME is set.
  static std::filesystem::path DefaultFile(std::string_view appName);
  static std::string EnvironmentName(std::string_view appName, std::string_view name);

  std::optional<std::string> Find(std::string_view name) const;
  // The configured value, or `fallback` when nothing is set.
  std::string Get(std::string_view name, const std::string& fallback) const;

 private:
  std::string appName_;
  std::map<std::string, std::string, std::less<>> file_;
};

}  // namespace engine
