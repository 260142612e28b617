// The autoplay bot: each frame a snapshot of the world, the goal machine's decision, and the
// joystick or a tap to carry it out.
#include <memory>

#include "app/autoplay.h"
#include "app/bot/goal_machine.h"
#include "app/bot/joystick.h"
#include "app/bot/screens.h"
#include "app/bot/world_snapshot.h"
#include "engine/core/engine.h"
#include "game/core/game_logic.h"

namespace burglar {

namespace {

using bot::Goal;
using bot::Steer;

class AutoplayBot final : public Autoplay {
 public:
  explicit AutoplayBot(uint64_t seed) : joystick_(seed) {}

  void BeforeFrame(engine::Engine& engine, InputSink& input, double now) override {
    const bot::WorldSnapshot& world = snapshots_.Take(engine, now);
    if (world.scene != scene_ || !(levelSeen_ == world.level)) {
      joystick_.Release(input, now);
      if (world.scene != scene_) attempt_ = 0;
      scene_ = world.scene;
      levelSeen_ = world.level;
      joystick_.NewLevel(now);
      screens_.NewLevel();
      goals_.NewLevel(attempt_, now);
    }
    if (world.level && world.carrying) screens_.NoteLargeItem();

    const Steer steer = goals_.Update(engine, world);
    switch (goals_.goal()) {
      case Goal::Menu:
        joystick_.Release(input, now);
        // Caught: the next try takes the loot in another order and keeps further from views.
        if (screens_.Menu(engine, input, joystick_, world)) ++attempt_;
        return;
      case Goal::Auction:
        joystick_.Release(input, now);
        screens_.Auction(engine, input, joystick_, world);
        return;
      default:
        break;
    }
    switch (steer.kind) {
      case Steer::Kind::Off:
        joystick_.Release(input, now);
        return;
      case Steer::Kind::Stand:
        joystick_.Stand(input, now);
        return;
      case Steer::Kind::Walk:
        // Chased: the booster, when it has filled up again, doubles his speed for a while.
        if (steer.boost && joystick_.tapReady(now))
          if (engine::SceneObject* button = bot::ButtonFor(engine, nullptr, "Buster"))
            joystick_.Tap(engine, input, *button, now);
        joystick_.Walk(engine, input, world.at, steer.toward, world.cameraYaw, now);
        return;
    }
  }

 private:
  bot::SnapshotTaker snapshots_;
  bot::GoalMachine goals_;
  bot::Joystick joystick_;
  bot::Screens screens_;
  int scene_ = -2;
  int attempt_ = 0;  // tries at this level so far that ended in a catch
  engine::Ref<game::core::GameLogic> levelSeen_;
};

}  // namespace

std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed) {
  return std::make_unique<AutoplayBot>(seed);
}

}  // namespace burglar
