/*
 * Checks a name for an exact, case-sensitive match with the plain settings keys, then with the
 * prefixed build flags.
 */
#include "game/core/stored_keys.h"

#include "game/services/my_build_settings.h"

namespace game::core {

bool IsReservedStoredKey(std::string_view name) {
  using namespace StoredKeys;
  for (std::string_view key :
       {kSound, kVibro, kLevel, kMultiplyLevel, kLevelFake, kAnalyticsPreviousLevel,
        kAnalyticsTotalUniqueLevelsPlayed, kAnalyticsTotalLevelStartCounter, kVersion})
    if (name == key) return true;
  if (!name.starts_with(kBuildSettingsPrefix)) return false;
  // Only the part after the prefix is compared, so no joined key has to be built.
  const std::string_view flag = name.substr(std::string_view(kBuildSettingsPrefix).size());
  for (const auto& f : Quillmoor::Scripts::Settings::MyBuildSettings::kFlags)
    if (flag == f.name) return true;
  return false;
}

}  // namespace game::core
