#pragma once
// The lot carousel of the auction screen. Each child of its scene object is one lot, named after
// a large loot item of the levels; that name is also the item's stored key: 1 means stolen and
// not yet sold, 0 (or missing) sold or never stolen. Only the lots stored as 1 are offered.
//
// One lot is on show in the middle of the screen. A sideways swipe of any length browses to the
// next lot (finger to the left) or the previous one (to the right), wrapping round both ends;
// the lot follows the finger while it is held. When the bidding sells the lot on show, a banner
// shows "SOLD FOR: " and the price for 3 seconds and the carousel moves on to the lot after it,
// or shows the "nothing left" message when none remains.
//
// Each lot carries an animation controller whose bool "show" brings it into view.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
template <class T>
class TypeBuilder;
class SceneObject;
class Canvas;
}  // namespace engine

namespace game::auction {

class MGAuction;

class SwipeObjects : public engine::Behaviour {
 public:
  engine::Ref<engine::Canvas> myCanvas;         // swipes are measured in its local coordinates
  engine::Ref<engine::SceneObject> objectList;  // the lot on show
  glm::vec2 StartMousePos{0.0f};                // canvas-local point of the pointer going down
  glm::vec2 EndMousePos{0.0f};                  // canvas-local point of the pointer coming up
  std::vector<engine::Ref<engine::SceneObject>> objects;  // the lots on offer, in child order
  int32_t objectNum = 0;                                  // index in `objects` of the lot on show
  std::string ObjectName;                                 // name of the lot on show
  engine::Ref<engine::SceneObject> txtItem;               // message shown when no lot is left
  engine::Ref<engine::SceneObject> StartActionButton;     // starts the bidding
  engine::Ref<engine::SceneObject> txtSold;   // "SOLD FOR: " label; its parent is the sold banner
  engine::Ref<MGAuction> _MGAuction;          // the bidding of this screen (set by it)
  bool SwipeEnabled = true;                   // swipes are accepted
  engine::Ref<engine::SceneObject> butClose;  // closes the auction screen

  // The lot on show has been sold for `price`: starts nextItem.
  void ListNextObject(int32_t price);

  // Puts the first lot on offer on show, 0.2 s after the carousel is enabled.
  engine::Sequence onEnable();
  // The sale of the lot on show: the banner for 3 s, then the next lot or the empty state.
  engine::Sequence nextItem(int32_t price);
  // Hides the start button 0.1 s after a sale.
  engine::Sequence StartActionButtonHide();

  static void Reflect(engine::TypeBuilder<SwipeObjects>& t);

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnFrame() override;

 private:
  // Screen centre in whole pixels, as a world position of the screen canvas.
  glm::vec3 ScreenCentre() const;
  void MoveLotsToCentre();
  // Moves the lot to the centre, activates it and sets its "show".
  void ShowLot(engine::SceneObject& lot);
  void SetShow(engine::SceneObject* lot, bool show);
  // A lot is on show: `objectList` is set and still active (the sold lot is deactivated).
  bool LotOnShow() const;
  // The pointer went down while swipes were accepted; only such a press ends in a swipe.
  bool pressTracked_ = false;
};

}  // namespace game::auction
