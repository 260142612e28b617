#pragma once
// The screens between tries: the win screen (on to the next level, or once to the auction after
// a large item was carried off), the losing screen (restart) and the auction, where he starts
// the bidding, taps the first bid that shows up and closes the screen once the lot is sold or
// nothing is on offer.
#include <string_view>

#include "app/bot/world_snapshot.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace burglar {
class InputSink;
}

namespace burglar::bot {

class Joystick;

class Screens {
 public:
  // A new level or try.
  void NewLevel();
  // Taps on from the win or the losing screen. True when that was the losing screen shown for
  // the first frame of this try.
  bool Menu(engine::Engine& engine, InputSink& input, Joystick& fingers,
            const WorldSnapshot& world);
  void Auction(engine::Engine& engine, InputSink& input, Joystick& fingers,
               const WorldSnapshot& world);
  // He carried a large item off in this run, which earns one auction visit.
  void NoteLargeItem() { carriedLargeItem_ = true; }

 private:
  bool lostCounted_ = false;
  bool carriedLargeItem_ = false;
  bool auctionVisited_ = false;
  double auctionOpenedAt_ = -1.0;
  bool sold_ = false;
  double soldAt_ = 0.0;
};

// The active, interactable button under `screen` (anywhere when null) bound to `operation`.
engine::SceneObject* ButtonFor(const engine::Engine& engine, const engine::SceneObject* screen,
                               std::string_view operation);

}  // namespace burglar::bot
