#pragma once
// Reading a curve's keys from content JSON, for the clip reader and the curve field.
#include <nlohmann/json.hpp>

#include "engine/anim/animation_curve.h"

namespace engine {

// Reads the keys written in `value` ([[time, value], ...], or {"keys": [...]}) into `out`. A
// problem is thrown as a JsonProblem naming its value; `out` is then left alone.
void ReadCurveJson(const nlohmann::json& value, AnimationCurve& out);

}  // namespace engine
