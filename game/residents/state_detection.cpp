/*
 * Moves a patrolling resident on to its next leg when one of its tagged colliders enters this
 * trigger. The tag test comes first and drops everything else that enters, and the resident found
 * is stored in bot before it is sent on.
 */
#include "game/residents/state_detection.h"

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/core/tags.h"
#include "game/residents/npc_controller.h"

namespace game::residents {

void StateDetection::Reflect(engine::TypeBuilder<StateDetection>& t) {
  t.Field("bot", &StateDetection::bot);
}

void StateDetection::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag(core::kBotTag)) return;
  // The lookup goes up exactly one level, so a collider nested deeper under the resident finds
  // none.
  engine::Transform* parent = other.object().transform().parent();
  NpcController* resident = parent ? parent->object().GetComponent<NpcController>() : nullptr;
  if (!resident) return;  // a "bot" collider without a resident above it: content fault
  bot = resident;
  resident->GoToNextPosition();
}

}  // namespace game::residents
