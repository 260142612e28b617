#pragma once
// What the bot knows of the world in one frame, read once before it decides anything: the
// burglar, the residents, the loot left, the car's door and which screen is up. The component
// lists come from the engine's kept lists, so taking a snapshot walks no scene and, once its
// buffers have grown, allocates nothing.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "game/core/game_logic.h"
#include "game/residents/npc_controller.h"
#include "game/residents/resident_sight.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace game::auction {
class SwipeObjects;
}
namespace game::theft {
class CheckWon;
}

namespace burglar::bot {

// Distance on the ground plane [Units: world units].
float Flat(glm::vec3 a, glm::vec3 b);

struct ResidentView {
  glm::vec3 position{0.0f};
  bool chasing = false;
  float pace = 0.0f;         // [Units: world units/s] its agent's speed
  glm::vec3 velocity{0.0f};  // [Units: world units/s] as it walks now
  float walkLeft = 0.0f;     // [Units: world units] to where it is heading
  const game::residents::NpcController* controller = nullptr;
  const game::residents::ResidentSight* sight = nullptr;  // null: this one has no eyes
};

struct LootView {
  glm::vec3 position{0.0f};
  int index = 0;  // among the loot list's children, inactive ones counted
};

struct WorldSnapshot {
  double now = 0.0;  // [Units: s] the game time the coming frame will have
  int scene = -1;
  game::core::GameLogic* level = nullptr;          // null: no level runs
  game::auction::SwipeObjects* auction = nullptr;  // the auction's lots, while it is open
  bool wonShown = false;
  bool lostShown = false;

  bool playing = false;  // the burglar is there and not caught
  glm::vec3 at{0.0f};    // his walking body's position
  bool hidden = false;   // in the car
  bool stealing = false;
  bool carrying = false;  // a large item in his hands
  int lootLeft = 0;
  float stealTime = 1.0f;     // [Units: s]
  float walkingSpeed = 4.0f;  // [Units: world units/s]
  float cameraYaw = 0.0f;     // [Units: degrees]
  bool boostReady = false;

  std::vector<ResidentView> residents;
  bool chased = false;  // any resident gives chase
  std::vector<LootView> loot;

  const game::theft::CheckWon* door = nullptr;  // the car's door volume
  std::optional<glm::vec3> car;                 // where he gets into the car

  // The nearest resident's ground distance from `point`; infinite for none.
  float NearestResident(glm::vec3 point) const;
};

// Takes snapshots, keeping the level's lookups from one frame to the next.
class SnapshotTaker {
 public:
  const WorldSnapshot& Take(engine::Engine& engine, double now);

 private:
  void NewLevel(engine::Engine& engine);

  WorldSnapshot snapshot_;
  engine::Ref<game::core::GameLogic> levelSeen_;
  engine::Ref<engine::SceneObject> lootList_;
  // Each resident's eyes, found once a level.
  struct Eyes {
    engine::Ref<game::residents::NpcController> resident;
    engine::Ref<game::residents::ResidentSight> sight;
  };
  std::vector<Eyes> eyes_;
};

}  // namespace burglar::bot
