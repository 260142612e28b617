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

// The bot, deterministic for a seed; null when this build has none.
std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed);

}  // namespace burglar
