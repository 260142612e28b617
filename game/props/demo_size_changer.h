#pragma once
// Loops the size of a user-interface element along a curve: each frame the size is the blend of
// MinSize and MaxSize by SizeCurve(_elapsedTime / Duration) clamped to 0..1, then the frame time
// is added and wrapped back below Duration. A Duration of 0 or less holds the size at factor 0.
#include <glm/glm.hpp>

#include "engine/anim/animation_curve.h"
#include "engine/core/object.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class UIRect;
}  // namespace engine

namespace game::props {

class DemoSizeChanger : public engine::Behaviour {
 public:
  float _elapsedTime = 0.0f;  // [Units: s] time into the current loop
  engine::Ref<engine::UIRect> Target;
  engine::AnimationCurve SizeCurve;  // loop fraction -> blend factor
  glm::vec2 MinSize{0.0f};           // [Units: px] size at factor 0
  glm::vec2 MaxSize{0.0f};           // [Units: px] size at factor 1
  float Duration = 0.0f;             // [Units: s] length of one loop

  static void Reflect(engine::TypeBuilder<DemoSizeChanger>& t);

 protected:
  void OnFrame() override;
};

}  // namespace game::props
