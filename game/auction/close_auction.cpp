/*
 * Destroys the object that `screen` refers to when the registered operation "Close" is called;
 * with no screen set, the call does nothing.
 */
#include "game/auction/close_auction.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"

namespace game::auction {

void CloseAuction::Reflect(engine::TypeBuilder<CloseAuction>& t) {
  t.Field("screen", &CloseAuction::screen).Operation("Close", &CloseAuction::Close);
}

void CloseAuction::Close() {
  if (screen) engine().Destroy(*screen);
}

}  // namespace game::auction
