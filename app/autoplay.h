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

// The bot, deterministic for a seed: walks the burglar to the nearest loot item along the
// navigation mesh, back to the car when all is taken or a large item is carried, and clicks on
// from the win and losing screens.
std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed);

}  // namespace burglar
