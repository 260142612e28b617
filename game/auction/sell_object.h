#pragma once
// One bid button of the auction. Tapping it sells the lot on show at this button's price: the
// button flies to the middle of its parent in `timeOfTravel` seconds, growing by half its size
// every frame, and at the end of the flight the lot is sold and the bidding ends. If the
// bidding ends first (the automatic sale hides every button), the flight ends with it.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class ParticleEffect;
class UIRect;
}  // namespace engine

namespace game::auction {

class SwipeObjects;
class MGAuction;

class SellObject : public engine::Behaviour {
 public:
  engine::Ref<SwipeObjects> MG;                  // the lot carousel
  engine::Ref<MGAuction> action;                 // the bidding
  engine::Ref<engine::SceneObject> StartAction;  // the start button
  int32_t price = 0;                             // this button's price, set when it is shown
  engine::Ref<engine::SceneObject> butClose;
  engine::Ref<engine::ParticleEffect> Part;   // played when a sale by tap completes
  engine::Ref<engine::SceneObject> timer;     // the countdown, hidden on a sale by tap
  static inline int32_t _price = 0;           // price of the last tapped bid button
  float timeOfTravel = 0.6f;                  // [Units: s] duration of the flight
  float currentTime = 0.0f;                   // [Units: s] of the flight so far
  float normalizedValue = 0.0f;               // currentTime / timeOfTravel
  engine::Ref<engine::UIRect> rectTransform;  // the button's own rectangle

  // The flight to the middle and the sale at its end.
  engine::Sequence LerpObject();

  // Forgets the last tapped price (tests share one process).
  static void ResetStatics() { _price = 0; }

  static void Reflect(engine::TypeBuilder<SellObject>& t);

  unsigned pointerHooks() const override { return engine::kPointerClick; }
  void OnPointerClick(const engine::PointerEvent& event) override;

 protected:
  void OnStart() override;
};

}  // namespace game::auction
