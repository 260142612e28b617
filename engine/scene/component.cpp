/*
 * Reaches the transform and engine through the owning object, and reports enable changes to the
 * engine.
 */
#include "engine/scene/component.h"

#include "engine/core/engine_internals.h"
#include "engine/scene/scene_object.h"

namespace engine {

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  return owner_->engine();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Outside the world only the flag changes, with no sync.
  if (owner_ && EngineInternals::InWorld(*owner_))
    EngineInternals::SyncComponent(EngineInternals::Of(owner_->engine()), *this);
}

bool Component::isActiveAndEnabled() const {
  return live_ && !destroyed_;
}

}  // namespace engine
