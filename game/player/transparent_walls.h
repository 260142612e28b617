#pragma once
// Fades the wall that hides the burglar. Each physics step it casts the main camera's ray through
// the screen centre (where the cameras keep the burglar); when the first thing hit is tagged
// "wall", that wall becomes the current one and gets a fading fader (AddTransparent), and the
// wall it replaced is restored to opaque by a restoring fader. The previous wall is remembered
// and restored again on every step whose ray hits a wall. A ray that hits no wall changes
// nothing, so the current wall stays faded.
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class Collider;
}  // namespace engine

namespace game::player {

class TransparentWalls : public engine::Behaviour {
 public:
  float rayDistane = 0.0f;        // [Units: units] length of a debug drawing of the ray only
  std::string TransparentShader;  // not used
  std::string DifShader;          // not used
  engine::Ref<engine::SceneObject> OldObject;  // the previous wall, restored; never cleared
  engine::Ref<engine::SceneObject> NewObject;  // the current wall, faded

  static void Reflect(engine::TypeBuilder<TransparentWalls>& t);

 protected:
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game::player
