#pragma once
// The autoplay bot: before each frame it looks at the world and sends input like a player.
#include <cstdint>
#include <memory>

namespace engine {
class Engine;
}

namespace burglar {

class InputSink;

class Autoplay {
 public:
  virtual ~Autoplay() = default;
  // `now` [Units: s] is the game time the coming frame will have.
  virtual void BeforeFrame(engine::Engine& engine, InputSink& input, double now) = 0;
};

// The bot, deterministic for a seed, plays through pointer events only: joystick drags along
// navigation-mesh paths to the nearest unguarded loot and back to the car, waiting while a
// resident could see or meet him, switching on the device that lures a guard away, hiding in the
// car from a chase; it taps the win screen's buttons (one auction visit, where it sells the lot
// on show) and the losing screen's restart.
std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed);

}  // namespace burglar
