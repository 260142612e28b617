#pragma once
// A fader on a wall. When it starts it switches the wall's own material to fade mode and gives
// each direct child that has no fader yet a fading one, then runs wallTransparent:
//   - a fading fader (Transparent) sets the colour to white at alpha 0.9, 0.8, ... 0.4, one step
//     every 0.05 s, and stays on the wall, holding it faded;
//   - a restoring fader switches the material back to opaque at once and removes itself, in the
//     same frame, so a restored wall is never drawn in fade mode.
// A fader on an object without a renderer does nothing.
#include "engine/core/reflection.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace game::player {

class AddTransparent : public engine::Behaviour {
 public:
  bool Transparent = true;  // true: fading fader; false: restoring fader

  engine::Sequence wallTransparent();

  static void Reflect(engine::TypeBuilder<AddTransparent>& t);

 protected:
  void OnStart() override;
};

}  // namespace game::player
