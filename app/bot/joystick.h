#pragma once
// The bot's fingers: one holds the floating joystick and drags it the way he should walk, the
// other taps buttons. Walking also notices when he makes no headway (a wall, a resident's back)
// and turns aside for a moment.
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "app/input_script.h"
#include "engine/platform/seeded_random.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace burglar {
class InputSink;
}

namespace burglar::bot {

class Joystick {
 public:
  explicit Joystick(uint64_t seed) : random_(seed) {}

  // A new level: the joystick's area is looked for again and the headway watch restarts.
  void NewLevel(double now);
  // Drags toward `toward` from `from` (world points); `cameraYaw` [Units: degrees] turns world
  // headings into screen ones.
  void Walk(engine::Engine& engine, InputSink& input, glm::vec3 from, glm::vec3 toward,
            float cameraYaw, double now);
  // Lifts the joystick finger.
  void Release(InputSink& input, double now);
  // Lifts it while he stands still on purpose, which is no lack of headway.
  void Stand(InputSink& input, double now);
  // Taps the middle of `target` when it is the topmost element there and the pause since the
  // last tap is over. Whether it tapped.
  bool Tap(engine::Engine& engine, InputSink& input, const engine::SceneObject& target, double now);
  bool tapReady(double now) const { return now >= nextTapAt_; }

 private:
  glm::vec2 PressPoint(engine::Engine& engine);

  engine::SeededRandom random_;
  bool holding_ = false;
  glm::vec2 finger_{0.0f};
  glm::vec2 dragCentre_{0.0f};
  std::optional<glm::vec2> pressPoint_;
  double nextTapAt_ = 0.0;
  glm::vec3 lastPosition_{0.0f};
  double lastProgressAt_ = 0.0;
  double detourUntil_ = -1.0;
  float detourAngle_ = 0.0f;  // [Units: degrees]
};

}  // namespace burglar::bot
