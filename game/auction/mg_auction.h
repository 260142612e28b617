#pragma once
// The timed bidding for the lot on show. The children of its scene object are the bid buttons
// (each with SellObject and a first child holding its price label). Pressing the start button
// (ReloadMG) draws new prices and then shows one bid button every 0.5 s while a countdown from
// 5 runs. Tapping a bid button sells the lot at its price (SellObject); if nobody taps, the lot
// is sold 0.5 s after the last button appeared, at the price of one of the buttons chosen at
// random. Prices run from minPrice (included) to MaxPrice (excluded); they are only shown.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Image;
class Text;
}  // namespace engine

namespace game::auction {

class SwipeObjects;

class MGAuction : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> fill;
  int32_t GameCount = 5;
  int32_t _GameCount = 0;         // copy of GameCount, taken at start and at each bidding
  engine::Ref<engine::Text> txt;  // the countdown label
  int32_t price = 0;
  int32_t minPrice = 0;        // lowest bid price, included
  int32_t MaxPrice = 0;        // upper bound of the bid prices, excluded
  int32_t TimeSecondGame = 0;  // [Units: s] left on the countdown
  std::vector<engine::Ref<engine::SceneObject>> mgButtons;  // the bid buttons, in child order
  std::vector<glm::vec2> mgButtonsPos;           // each bid button's starting position (world x, y)
  std::vector<int32_t> prices;                   // each bid button's price
  engine::Ref<engine::SceneObject> ButtonClose;  // closes the auction screen
  engine::Ref<engine::SceneObject> StartAction;  // the start button
  engine::Ref<SwipeObjects> swipeObject;         // the lot carousel
  engine::Ref<engine::SceneObject> txtSold;
  engine::Ref<engine::SceneObject> NextLot;

  // Starts (or starts over) the bidding for the lot on show with new prices.
  void ReloadMG();
  // Ends the bidding: stops its sequences and hides every bid button.
  void HideClouds();

  // Shows the bid buttons one by one, then sells the lot at a random shown price.
  engine::Sequence StartGame();
  // The countdown from 5, one step a second.
  engine::Sequence ShowTimer();

  static void Reflect(engine::TypeBuilder<MGAuction>& t);

 protected:
  void OnStart() override;
  void OnEnable() override;

 private:
  int32_t DrawPrice();
  static void SetPriceLabel(engine::SceneObject& button, int32_t value);
};

}  // namespace game::auction
