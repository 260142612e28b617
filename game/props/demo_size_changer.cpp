#include "game/props/demo_size_changer.h"

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/math/mathf.h"
#include "engine/ui/ui_rect.h"

namespace game::props {

void DemoSizeChanger::Reflect(engine::TypeBuilder<DemoSizeChanger>& t) {
  t.Field("_elapsedTime", &DemoSizeChanger::_elapsedTime)
      .Field("Target", &DemoSizeChanger::Target)
      .Field("SizeCurve", &DemoSizeChanger::SizeCurve)
      .Field("MinSize", &DemoSizeChanger::MinSize)
      .Field("MaxSize", &DemoSizeChanger::MaxSize)
      .Field("Duration", &DemoSizeChanger::Duration);
}

void DemoSizeChanger::OnFrame() {
  // Without a loop length there is nothing to blend along: hold the size at factor 0.
  const bool looping = Duration > 0.0f;
  const float factor =
      looping ? engine::mathf::Clamp01(SizeCurve.Evaluate(_elapsedTime / Duration)) : 0.0f;
  if (engine::UIRect* target = Target.get())
    target->SetSize(MinSize + (MaxSize - MinSize) * factor);

  if (!looping) {
    _elapsedTime = 0.0f;
    return;
  }
  _elapsedTime += time().deltaTime;
  if (_elapsedTime > Duration) {
    _elapsedTime -= Duration;
    // A frame longer than the loop: wrap the rest at once instead of letting the time run away.
    if (_elapsedTime > Duration) _elapsedTime = std::fmod(_elapsedTime, Duration);
  }
}

}  // namespace game::props
