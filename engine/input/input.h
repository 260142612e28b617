#pragma once
// Input: raw pointer events from the window or the headless runner, and polling of the pointers.
//
//   input.Push({.pointerId = 0, .kind = PointerKind::Down, .position = {540, 300}});
//
// Events pushed between frames take effect in the frame's input phase: the UI event system
// routes them, and the polled state (went down / held / came up this frame) holds from then
// until the next frame's input phase. Positions are screen pixels, origin bottom-left, y up.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/subsystem.h"

namespace engine {

class Engine;

enum class PointerKind : uint8_t { Down, Move, Up };

struct RawPointerEvent {
  int pointerId = 0;
  PointerKind kind = PointerKind::Down;
  glm::vec2 position{0.0f};
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // [Units: px] since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input final : public Subsystem {
 public:
  static constexpr int kMaxPointers = 10;  // further simultaneous pointers are ignored

  explicit Input(Engine& engine) : engine_(engine) {}

  // Queues an event for the next input phase.
  void Push(const RawPointerEvent& event);

  // Phase 2 (runs before the UI event system: add Input first).
  void DispatchInput() override;

  // The events that took effect in this frame's input phase, in order (what the UI routes).
  const std::vector<RawPointerEvent>& frameEvents() const { return frameEvents_; }

  // The primary pointer: the first touch that went down while no other was held.
  bool GetPointerDown() const { return primaryDown_; }            // went down this frame
  bool GetPointer() const { return primaryHeld_; }                // is held now
  bool GetPointerUp() const { return primaryUp_; }                // came up this frame
  glm::vec2 pointerPosition() const { return primaryPosition_; }  // last known

  // Touches held now or ended this frame, in the order they went down.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int index) const;  // a default Touch when out of range
  std::optional<Touch> FindTouch(int pointerId) const;

  glm::vec2 screenSize() const;  // [Units: px]

 private:
  struct Tracked {
    Touch touch;
    glm::vec2 framePosition{0.0f};  // position at the previous input phase
    bool ended = false;
    bool began = false;
  };
  Tracked* Find(int pointerId);

  Engine& engine_;
  std::vector<RawPointerEvent> pending_;
  std::vector<RawPointerEvent> dispatching_;  // the events of the input phase under way
  std::vector<RawPointerEvent> frameEvents_;
  std::vector<Tracked> tracked_;
  std::vector<Touch> touches_;
  int primaryId_ = -1;
  bool primaryDown_ = false;
  bool primaryHeld_ = false;
  bool primaryUp_ = false;
  glm::vec2 primaryPosition_{0.0f};
};

// Adds the input subsystem (before the UI subsystem).
Input& AddInputSystem(Engine& engine);

}  // namespace engine
