#pragma once
// The parameters of an analytics event, as the analytics clients take them and the trace
// records them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A parameter value; nullptr is a value that is not there (JSON null).
using AnalyticsValue = std::variant<int32_t, float, bool, std::string, std::nullptr_t>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsValue>>;  // in report order
using AttributionParams = std::vector<std::pair<std::string, std::string>>;

}  // namespace engine
