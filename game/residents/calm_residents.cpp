/*
 * Ends each active resident's chase through GoAway, which also replaces its waiting legs, while a
 * dog only loses `run` and keeps its other flags.
 */
#include "game/residents/calm_residents.h"

#include "engine/core/engine.h"
#include "game/residents/npc_controller.h"
#include "game/residents/npc_dog.h"

namespace game::residents {

void CalmResidents(engine::Engine& engine) {
  for (NpcController* resident : engine.FindAll<NpcController>())
    if (resident->isActiveAndEnabled()) resident->GoAway();
  for (NpcDog* dog : engine.FindAll<NpcDog>())
    if (dog->isActiveAndEnabled()) dog->run = false;
}

}  // namespace game::residents
