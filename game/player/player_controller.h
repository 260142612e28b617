#pragma once
// The floating one-finger joystick that walks the burglar.
//
// It sits on a UI element that receives begin-drag, drag and end-drag events. At touch-down the
// joystick ring (`background`) appears under the finger and its knob (`pointer`) follows the
// finger within radius `r`. Each frame the vector from the touch-down point to the finger gives
// the burglar's heading, relative to the camera's yaw, and his speed (full at 200 px of drag);
// he turns to the heading at once and walks through his character mover, and falls at 10 units/s
// whenever he is off the ground. During a steal (Global.voryet) he only creeps. It alone drives
// the burglar's animation controller, from its drag and the shared flags: walking or standing,
// and falling once he is caught (Global.LevelLose). The first drag of
// the level reports the level start to analytics. Each frame ends by asking the orbit camera to
// set the camera's rotation.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "game/core/steal_ended.h"
#include "game/services/scoped_connection.h"

namespace engine {
class SceneObject;
class UIRect;
class CharacterMover;
class AnimationController;
class ParticleEffect;
}  // namespace engine

namespace game::player {

class CameraController;

class PlayerController : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;         // the burglar model (mover and animation)
  engine::Ref<CameraController> cameraController;  // the orbit camera
  engine::Ref<engine::UIRect> background;          // the joystick ring
  engine::Ref<engine::UIRect> pointer;             // the joystick knob
  float moveSpeed = 4.0f;  // [Units: units/s] walking speed of this frame, before drag strength
  engine::Ref<engine::CharacterMover> playerCC;      // the burglar's character mover
  engine::Ref<engine::SceneObject> cameraTransform;  // the main camera's object
  glm::vec2 centerPos{0.0f};                         // [Units: px] centre of the joystick ring
  glm::vec2 _centerPos{0.0f};                        // not used
  glm::vec2 beginPos{0.0f};  // [Units: px] touch-down point of the held drag; 0 for none
  glm::vec2 dragPos{0.0f};   // [Units: px] the finger's latest position; 0 for none
  float r = 0.0f;            // [Units: px] largest distance of the knob from the centre
  engine::Ref<engine::AnimationController> anim;  // the animation controller on `player`
  bool endDrag = false;                           // the finger has been lifted
  bool startDrag = false;                         // set when a drag begins
  float procent = 0.0f;  // drag strength [Limit: 0..100]; 1.01 during a steal
  engine::Ref<engine::ParticleEffect> playerPart;  // stopped when the burglar walks
  bool firstMove = false;                          // the level start has been reported

  // Called when a steal completes: clears the drag the steal held if the finger is up by now.
  void EndDrag();
  // Bus handler: a steal completed.
  void OnStealEnded(core::StealEnded) { EndDrag(); }

  unsigned pointerHooks() const override {
    return engine::kPointerBeginDrag | engine::kPointerDrag | engine::kPointerEndDrag;
  }
  void OnBeginDrag(const engine::PointerEvent& e) override;
  void OnDrag(const engine::PointerEvent& e) override;
  void OnEndDrag(const engine::PointerEvent& e) override;

  static void Reflect(engine::TypeBuilder<PlayerController>& t);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ClearDrag();
  void Walk();
  void Stand();
  void Fall();
  Quillmoor::Scripts::Utils::ScopedConnection stealEnded_;
};

}  // namespace game::player
