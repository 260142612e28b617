#pragma once
// Behaviour: the base of every game class.
//
// Hook order (see also component.h for OnCreate / OnEnable / OnDisable / OnDestroy):
//   OnStart        once, before the first OnFrame or OnPhysicsStep (frame phase 0 or 3)
//   OnPhysicsStep  every 0.02 s of game time, before the physics world steps (phase 1)
//   OnTriggerEnter / OnTriggerExit / OnCollisionEnter   after each physics step (phase 1)
//   pointer hooks  when the event system routes a pointer event here (phase 2)
//   OnFrame        every frame (phase 3)
//   OnAfterFrame   every frame, after sequences, navigation and animation (phase 6)
// Only enabled behaviours on objects active in the hierarchy receive these.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/routine/sequence.h"
#include "engine/scene/component.h"
#include "engine/time/time.h"

namespace engine {

class Collider;
class SceneObject;

// One contact reported to OnCollisionEnter.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
};

// One pointer event routed by the UI event system. Positions are screen pixels, origin bottom-left.
struct PointerEvent {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};  // movement since the previous event of this pointer
  glm::vec2 pressPosition{0.0f};
  SceneObject* target = nullptr;  // the object that received the press
};

// Which pointer hooks a behaviour handles; the event system routes an event to the first object
// from the hit target upward whose behaviours handle that kind.
enum PointerHooks : unsigned {
  kPointerNone = 0,
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kPointerBeginDrag = 1u << 3,
  kPointerDrag = 1u << 4,
  kPointerEndDrag = 1u << 5,
};

class Behaviour : public Component {
 public:
  // Pointer hooks this behaviour handles (a mask of PointerHooks).
  virtual unsigned pointerHooks() const { return kPointerNone; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}

  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Starts a timed sequence owned by this behaviour; it runs at once up to its first wait.
  // Starting one on an inactive object does nothing and returns no id.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();

  const Time& time() const;

 protected:
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnAfterFrame() {}

 private:
  friend class Engine;
  friend class EngineInternals;
  bool started_ = false;
};

}  // namespace engine
