/*
 * Asks the engine at creation to keep the owning object across loads.
 */
#include "game/services/dont_destroy_on_load.h"

#include "engine/core/engine.h"

namespace Quillmoor::Scripts::Utils {

void DontDestroyOnLoad::OnCreate() {
  engine().KeepAcrossLoads(object());
}

}  // namespace Quillmoor::Scripts::Utils
