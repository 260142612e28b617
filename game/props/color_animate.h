#pragma once
// Pulses its renderer's material colour between white and green (the highlight on loot): red and
// blue go down by 0.03 per frame to 0 or below, back up by 0.03 per frame to 1 or above, then the
// colour holds white for 0.5 s. Green and alpha stay at 1. Destroying the behaviour ends the
// pulse and leaves the colour as it was.
#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class Renderer;
}  // namespace engine

namespace game::props {

class ColorAnimate : public engine::Behaviour {
 public:
  float red = 1.0f;                   // current red component of the pulse
  float blue = 1.0f;                  // current blue component of the pulse
  engine::Ref<engine::Renderer> ren;  // own renderer, taken before the first frame

  engine::Sequence AnimToGreen();
  engine::Sequence AnimToWhite();

  static void Reflect(engine::TypeBuilder<ColorAnimate>& t);

 protected:
  void OnStart() override;

 private:
  void ApplyColour();
};

}  // namespace game::props
