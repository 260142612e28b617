#pragma once
// Every fixed key of the stored settings. Large loot items are stored under their own scene
// object names, which share the key space with these; a name equal to a fixed key is a content
// error (IsReservedStoredKey), reported when content is checked or a level is loaded.
//
// | key                                  | type    | missing | meaning                            |
// | "sound"                              | integer | 0       | 1: sound off                       |
// | "vibro"                              | integer | 0       | 1: vibration off                   |
// | "level"                              | integer | 0       | level scene last started (1..6)    |
// | "multiplyLevel"                      | integer | 0       | loops of the six levels completed  |
// | "LevelFake"                          | integer | 0       | shown level number                 |
// | "Analytics_PreviousLevel"            | integer | -1      | analytics counters                 |
// | "Analytics_TotalUniqueLevelsPlayed"  | integer | 0       |                                    |
// | "Analytics_TotalLevelStartCounter"   | integer | 0       |                                    |
// | "BuildSettings: " + flag name (x21)  | integer | 0       | build flags, 1 is true             |
// | "version"                            | string  | ""      | read at launch, written by nothing |
// | large loot item name                 | integer | 0       | 1: stolen and not sold, 0: sold    |
#include <string_view>

namespace game::core::StoredKeys {

inline constexpr const char* kSound = "sound";
inline constexpr const char* kVibro = "vibro";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kMultiplyLevel = "multiplyLevel";
inline constexpr const char* kLevelFake = "LevelFake";
inline constexpr const char* kAnalyticsPreviousLevel = "Analytics_PreviousLevel";
inline constexpr const char* kAnalyticsTotalUniqueLevelsPlayed =
    "Analytics_TotalUniqueLevelsPlayed";
inline constexpr const char* kAnalyticsTotalLevelStartCounter = "Analytics_TotalLevelStartCounter";
inline constexpr const char* kBuildSettingsPrefix = "BuildSettings: ";
inline constexpr const char* kVersion = "version";

}  // namespace game::core::StoredKeys

namespace game::core {

// True when `name` is one of the fixed keys above (the 21 "BuildSettings: " keys included), so
// a large loot item of that name would overwrite, or be overwritten by, a setting.
bool IsReservedStoredKey(std::string_view name);

}  // namespace game::core
