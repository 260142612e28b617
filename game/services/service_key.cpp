#include "game/services/service_key.h"

#include "engine/core/engine.h"
#include "engine/platform/analytics_service_keys.h"

namespace Quillmoor::Scripts::Settings {

void ApplyServiceKey(engine::Engine& engine, std::string_view name, std::string& field) {
  std::string problem;
  const engine::ServiceKeys keys = engine::ServiceKeys::Load(&problem);
  if (!problem.empty()) engine.diagnostics().Warn("service keys: " + problem);
  field = keys.Get(name, field);
}

}  // namespace Quillmoor::Scripts::Settings
