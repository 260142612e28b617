#pragma once
// The guard dog's alarm as a picture: "MarkAlarm" over his head pops up when the burglar sets
// him off and stays while he runs at the burglar and barks for the residents, then for
// `afterTime` more. It changes nothing the rules read; without the child nothing is shown.
#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/cached_component.h"

namespace engine {
class SceneObject;
}

namespace game::residents {

class NpcDog;

class DogMark : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> mark;  // "MarkAlarm"
  float afterTime = 1.5f;  // [Units: s] the mark stays up once the residents have been called

  static void Reflect(engine::TypeBuilder<DogMark>& t);

 protected:
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  engine::CachedComponent<NpcDog> dog_;
  float shown_ = 0.0f;  // [Units: s] since the mark popped up
  float left_ = 0.0f;   // [Units: s] still to show after the alarm
  bool up_ = false;
};

}  // namespace game::residents
