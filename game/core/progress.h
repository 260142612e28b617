#pragma once
// Share of a level's loot already taken, as the level-failed reports use it.
#include <cstdint>

namespace engine {
class GameLog;
}

namespace game::core {

// (total - left) / total in 32-bit float: NaN for a level without loot (0 / 0).
float ProgressShare(int32_t total, int32_t left);
// share × 100 truncated toward zero; 0 when the share is not a finite number (no loot), and
// held inside the 32-bit range.
int32_t ProgressPercent(float share);
// Writes "Y" + share and "Z" + share × 100 in the shortest float text ("Y0.6666667",
// "Z66.66667"; "YNaN", "ZNaN" for a level without loot).
void LogProgressShare(engine::GameLog& log, float share);

}  // namespace game::core
