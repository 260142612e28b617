#pragma once
// Which loot item to make for: the nearest along the navigation mesh that no resident is near or
// could turn and see (a steal takes a while). When the only items left stay guarded for a while,
// a device far enough from the item that lures its guard away is picked instead. After a catch
// each try adds its own detour to every item, so the order changes from try to try. The choice
// is looked at again every fraction of a second, at once when the chosen item is gone.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "app/bot/world_snapshot.h"
#include "engine/core/object.h"
#include "game/theft/interaction_objects.h"

namespace engine {
class Engine;
class NavigationWorld;
}  // namespace engine

namespace burglar::bot {

struct LootChoice {
  std::optional<glm::vec3> item;                    // the loot item's position
  game::theft::InteractionObjects* lure = nullptr;  // set: switch this device on first
};

class LootChooser {
 public:
  // `attempt`: tries at this level so far that ended in a catch.
  void NewLevel(int attempt);
  LootChoice Choose(engine::Engine& engine, const engine::NavigationWorld* nav,
                    const WorldSnapshot& world, float margin);

 private:
  float Detour(int index) const;
  game::theft::InteractionObjects* LureFor(engine::Engine& engine, glm::vec3 loot,
                                           const game::residents::NpcController& guard) const;

  int attempt_ = 0;
  double reviewedAt_ = -1.0;
  std::optional<glm::vec3> chosen_;
  int chosenIndex_ = -1;
  double guardedSince_ = -1.0;
  std::vector<engine::Ref<game::theft::InteractionObjects>> used_;  // switched on in this try
  std::vector<glm::vec3> corners_;
};

}  // namespace burglar::bot
