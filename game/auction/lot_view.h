#pragma once
// Brings an auction lot into view and out of it by the bool "show" of the lot's animation
// controller: the lot grows to its full size while "show" is true and shrinks to nothing while
// it is false, over `showTime` seconds. Lots that are not on show sit at the same place, so only
// the one on show must be seen.
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace game::auction {

class LotView : public engine::Behaviour {
 public:
  float showTime = 0.2f;  // [Units: s] [Limit: >= 0] from nothing to full size

  static void Reflect(engine::TypeBuilder<LotView>& t);

 protected:
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  float Target() const;
  void SetSize(float size);
};

}  // namespace game::auction
