// The bot's goal machine on snapshots made by hand: which goal each situation leads to, how the
// joystick is to move, and the goals that follow one another over time.
#include <gtest/gtest.h>

#include "app/bot/goal_machine.h"
#include "app/engine_setup.h"
#include "engine/storage/memory_settings.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"

namespace burglar::bot {
namespace {

using game::core::Global;

constexpr glm::vec3 kCar{0, 0, -10};
constexpr glm::vec3 kLoot{10, 0, 0};

// An engine with a level controller (no navigation mesh: ways run straight) and a snapshot of a
// burglar at the origin, one loot item to his right and the car behind him.
class Goals : public testing::Test {
 public:
  Goals() {
    Global::ResetStatics();
    services.settings = &settings;
    game = CreateEngine(*types, services, std::filesystem::path(BURGLAR_TEST_DATA_DIR) / "app");
    level = game.engine->CreateObject("Logic").AddComponent<game::core::GameLogic>();
    Reset();
  }
  ~Goals() override { Global::ResetStatics(); }

  void Reset() {
    world = WorldSnapshot{};
    world.level = level;
    world.playing = true;
    world.lootLeft = 1;
    world.loot.push_back({kLoot, 0});
    world.car = kCar;
    machine.NewLevel(0, 0.0);
  }

  Steer At(double now) {
    world.now = now;
    return machine.Update(*game.engine, world);
  }
  void ResidentAt(glm::vec3 p, bool chasing = false) {
    ResidentView r;
    r.position = p;
    r.chasing = chasing;
    world.residents.push_back(r);
    world.chased = world.chased || chasing;
  }

  std::unique_ptr<engine::TypeRegistry> types = CreateTypeRegistry();
  engine::MemorySettings settings;
  engine::Services services;
  GameEngine game;
  game::core::GameLogic* level = nullptr;
  WorldSnapshot world;
  GoalMachine machine;
};

void ExpectWalkToward(const Steer& steer, glm::vec3 point) {
  EXPECT_EQ(steer.kind, Steer::Kind::Walk);
  EXPECT_NEAR(glm::distance(steer.toward, point), 0.0f, 1e-3f)
      << steer.toward.x << "," << steer.toward.z;
}

TEST_F(Goals, EachSituationLeadsToItsGoal) {
  struct Case {
    const char* label;
    void (*set)(Goals&);
    Goal goal;
    Steer::Kind kind;
  };
  const Case cases[] = {
      {"LootLeft", [](Goals&) {}, Goal::Steal, Steer::Kind::Walk},
      {"CarryingALargeItem", [](Goals& g) { g.world.carrying = true; }, Goal::Carry,
       Steer::Kind::Walk},
      {"AllTaken",
       [](Goals& g) {
         g.world.lootLeft = 0;
         g.world.loot.clear();
       },
       Goal::Deliver, Steer::Kind::Walk},
      {"Chased",
       [](Goals& g) {
         g.ResidentAt({0, 0, 5}, true);
       },
       Goal::Flee, Steer::Kind::Walk},
      {"StealingUnwatched", [](Goals& g) { g.world.stealing = true; }, Goal::Steal,
       Steer::Kind::Stand},
      {"JustHidden", [](Goals& g) { g.world.hidden = true; }, Goal::Hide, Steer::Kind::Off},
      {"WinScreen", [](Goals& g) { g.world.wonShown = true; }, Goal::Menu, Steer::Kind::Off},
      {"Caught", [](Goals& g) { g.world.playing = false; }, Goal::Idle, Steer::Kind::Off},
      {"NoLevel", [](Goals& g) { g.world.level = nullptr; }, Goal::Idle, Steer::Kind::Off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    c.set(*this);
    const Steer steer = At(0.1);
    EXPECT_EQ(GoalName(machine.goal()), GoalName(c.goal));
    EXPECT_EQ(steer.kind, c.kind);
  }
}

TEST_F(Goals, WalksToTheLootThenCarriesItToTheCar) {
  ExpectWalkToward(At(0.1), kLoot);
  world.lootLeft = 0;
  world.loot.clear();
  world.carrying = true;
  ExpectWalkToward(At(0.2), kCar);
  EXPECT_EQ(machine.goal(), Goal::Carry);
}

TEST_F(Goals, AStealWithAResidentComingUpIsLeftForTheCarUntilTheFlightEnds) {
  world.stealing = true;
  EXPECT_EQ(At(0.1).kind, Steer::Kind::Stand);
  ResidentAt({0, 0, 3});  // within the distance that ends a steal early in it
  ExpectWalkToward(At(0.2), kCar);
  EXPECT_EQ(machine.goal(), Goal::Flee);
  world.stealing = false;
  world.residents.clear();
  EXPECT_EQ((At(1.5), machine.goal()), Goal::Flee) << "the flight lasts a while";
  EXPECT_EQ((At(2.5), machine.goal()), Goal::Steal);
}

TEST_F(Goals, AStealPastItsCommitIsSeenThrough) {
  world.stealing = true;
  At(0.0);
  ResidentAt({0, 0, 3});
  // Global::StealTime is 1 s: past 1.5 of them he stays.
  EXPECT_EQ(At(1.6).kind, Steer::Kind::Stand);
  EXPECT_EQ(machine.goal(), Goal::Steal);
}

TEST_F(Goals, HidesUntilTheResidentsAreWellAway) {
  world.hidden = true;
  ResidentAt({0, 0, 4});  // near the car: he stays in for up to six seconds
  EXPECT_EQ(At(0.0).kind, Steer::Kind::Off);
  EXPECT_EQ((At(5.0), machine.goal()), Goal::Hide);
  world.residents[0].position = {0, 0, 20};
  const Steer out = At(5.1);
  EXPECT_NE(machine.goal(), Goal::Hide);
  EXPECT_EQ(out.kind, Steer::Kind::Walk) << "the next drag brings him out";
}

TEST_F(Goals, ChasedHeTapsTheBoosterOnceItIsCharged) {
  ResidentAt({0, 0, 5}, true);
  EXPECT_FALSE(At(0.1).boost);
  world.boostReady = true;
  EXPECT_TRUE(At(0.2).boost);
}

}  // namespace
}  // namespace burglar::bot
