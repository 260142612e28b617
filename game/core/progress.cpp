#include "game/core/progress.h"

#include <cmath>
#include <limits>

#include "engine/log/game_log.h"
#include "engine/math/format.h"

namespace game::core {

float ProgressShare(int32_t total, int32_t left) {
  const auto taken = static_cast<int64_t>(total) - static_cast<int64_t>(left);
  if (total == 0) {  // the quotient of IEEE division, without dividing by zero
    if (taken == 0) return std::numeric_limits<float>::quiet_NaN();
    return taken > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(taken) / static_cast<float>(total);
}

int32_t ProgressPercent(float share) {
  const float percent = share * 100.0f;
  if (!std::isfinite(percent)) return 0;
  // Converting a float outside the int32 range is undefined; hold it at the ends instead.
  if (percent >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (percent <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(percent);  // truncates toward zero
}

void LogProgressShare(engine::GameLog& log, float share) {
  log.Write("Y" + engine::FormatFloat(share));
  log.Write("Z" + engine::FormatFloat(share * 100.0f));
}

}  // namespace game::core
