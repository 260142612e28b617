#pragma once
// The bot's goals and how one leads to the next. Each frame the machine reads the snapshot,
// keeps or changes its goal, and settles how the joystick should move:
//
//   Menu, Auction   the win, losing or auction screen is up (hands off the joystick)
//   Steal           to the chosen loot item, then standing still while the steal runs; a
//                   resident coming up early in it turns it into Flee
//   Device          to a device that lures a guard away, standing in it while it switches on
//   Carry           a large item in his hands: to the car
//   Deliver         every item taken: to the car
//   Flee            chased, or a steal given up: to the car without waiting, round the residents
//   Hide            in the car until the residents are well away; the next drag brings him out
//   Idle            no level, or he has been caught
//
// At the car with a load, when the door volume still counts him from before, he steps out of
// it and back in, whatever the goal.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/bot/caution.h"
#include "app/bot/escape.h"
#include "app/bot/loot_choice.h"
#include "app/bot/route.h"
#include "app/bot/world_snapshot.h"
#include "engine/core/object.h"

namespace engine {
class Engine;
}

namespace burglar::bot {

enum class Goal : uint8_t { Idle, Menu, Auction, Steal, Device, Carry, Deliver, Flee, Hide };
std::string_view GoalName(Goal goal);

// How the joystick moves this frame.
struct Steer {
  enum class Kind : uint8_t {
    Off,    // let go
    Stand,  // let go, standing still on purpose
    Walk,   // drag toward `toward`
  };
  Kind kind = Kind::Off;
  glm::vec3 toward{0.0f};
  bool boost = false;  // tap the booster when it is charged
};

class GoalMachine {
 public:
  // A new level or try; `attempt` tries at it have ended in a catch so far.
  void NewLevel(int attempt, double now);
  // Settles the goal for this frame and how to move.
  Steer Update(engine::Engine& engine, const WorldSnapshot& world);
  Goal goal() const { return goal_; }

 private:
  void Enter(Goal goal, double now);
  // The goal while he plays, before any walking is settled.
  Goal Choose(engine::Engine& engine, const WorldSnapshot& world);
  bool StealGoesOn(const WorldSnapshot& world);
  bool StaysHidden(const WorldSnapshot& world) const;
  bool StuckAtTheDoor(const WorldSnapshot& world);
  bool InDoorVolume(const WorldSnapshot& world) const;
  Steer WalkTo(const engine::NavigationWorld* nav, const WorldSnapshot& world, glm::vec3 goal,
               bool careful);
  static Steer Away(glm::vec3 at, glm::vec3 from);

  Goal goal_ = Goal::Idle;
  double since_ = 0.0;  // [Units: s] when the goal was entered
  float sightMargin_ = 0.0f;
  Route route_;
  Caution caution_;
  LootChooser loot_;
  EscapePlanner escape_;
  std::optional<glm::vec3> lootTarget_;
  engine::Ref<game::theft::InteractionObjects> device_;  // the device being switched on
  double stealSince_ = -1.0;                             // the steal underway started
  double fleeUntil_ = -1.0;                              // a steal given up: flight until then
  double hiddenSince_ = -1.0;       // he got into the car (the goal may move on before he is out)
  std::vector<glm::vec3> corners_;  // a way searched once
  double atDoorSince_ = -1.0;
  double backOffUntil_ = -1.0;
};

}  // namespace burglar::bot
