/*
 * Looks up one key by name and writes the result back into the caller's field, loading the keys
 * anew on each call.
 */
#include "game/services/service_key.h"

#include "engine/core/engine.h"
#include "engine/platform/analytics_service_keys.h"
#include "game/core/game_name.h"

namespace Quillmoor::Scripts::Settings {

void ApplyServiceKey(engine::Engine& engine, std::string_view name, std::string& field) {
  std::string problem;
  const engine::ServiceKeys keys = engine::ServiceKeys::Load(game::core::kGameName, &problem);
  // A load problem gives a warning, and the lookup still goes on.
  if (!problem.empty()) engine.diagnostics().Warn("service keys: " + problem);
  field = keys.Get(name, field);
}

}  // namespace Quillmoor::Scripts::Settings
