/*
 * Picks the bot's taps on the win, losing and auction screens from the frame's snapshot. A target
 * is found through ButtonFor, by the operation a button is bound to, or at the auction by an
 * active bid object. A call attempts at most one tap, and none until the fingers are ready, so a
 * sequence of taps spreads over several frames.
 */
#include "app/bot/screens.h"

#include <algorithm>

#include "app/bot/joystick.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "game/auction/sell_object.h"
#include "game/auction/swipe_objects.h"
#include "game/core/game_logic.h"

namespace burglar::bot {

namespace {

constexpr double kBiddingTime = 20.0;  // [Units: s] on the auction before he gives up a sale
constexpr double kStartPause = 0.5;    // [Units: s] on the auction before starting the bidding
constexpr double kSaleShown = 3.5;     // [Units: s] a sale is watched before closing

bool IsInside(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
  return object.transform().IsChildOf(ancestor.transform());
}

}  // namespace

engine::SceneObject* ButtonFor(const engine::Engine& engine, const engine::SceneObject* screen,
                               std::string_view operation) {
  for (engine::Component* c : engine.CreatedComponents<engine::Button>()) {
    auto* button = static_cast<engine::Button*>(c);
    if (button->isDestroyed() || !button->object().activeInHierarchy() || !button->interactable ||
        (screen && !IsInside(button->object(), *screen)))
      continue;
    // One button can carry several bindings; a match on any of them is enough.
    for (const engine::Binding& binding : button->onClick)
      if (binding.operation == operation) return &button->object();
  }
  return nullptr;
}

// The large item and the auction visit outlast this reset, so a run gets one visit, not one per
// level. soldAt_ can stay stale because it is read only while sold_ is true.
void Screens::NewLevel() {
  lostCounted_ = false;
  auctionOpenedAt_ = -1.0;
  sold_ = false;
}

bool Screens::Menu(engine::Engine& engine, InputSink& input, Joystick& fingers,
                   const WorldSnapshot& world) {
  const double now = world.now;
  if (world.wonShown) {
    // One visit to the auction once a large item has been carried off, then on.
    const bool visit = !auctionVisited_ && carriedLargeItem_;
    if (!fingers.tapReady(now)) return false;
    // The visit counts as used only when Tap reports success; a refused tap leaves the flag alone
    // and the next frame tries again.
    if (engine::SceneObject* b = ButtonFor(engine, world.level->interface_won.get(),
                                           visit ? "LoadAuction" : "GoNextLevel"))
      if (fingers.Tap(engine, input, *b, now) && visit) auctionVisited_ = true;
    return false;
  }
  // Caught: counted once per try.
  const bool first = !lostCounted_;
  lostCounted_ = true;
  if (fingers.tapReady(now))
    if (engine::SceneObject* b =
            ButtonFor(engine, world.level->interface_losing.get(), "RestartLevel"))
      fingers.Tap(engine, input, *b, now);
  return first;
}

void Screens::Auction(engine::Engine& engine, InputSink& input, Joystick& fingers,
                      const WorldSnapshot& world) {
  const double now = world.now;
  const game::auction::SwipeObjects& lots = *world.auction;
  const engine::SceneObject& screen = lots.object().transform().parent()
                                          ? lots.object().transform().parent()->object()
                                          : lots.object();
  // A negative time means not opened yet. It is stamped before the finger check, so waiting for
  // the fingers uses up bidding time too.
  if (auctionOpenedAt_ < 0) auctionOpenedAt_ = now;
  if (!fingers.tapReady(now)) return;
  const bool offered = std::any_of(lots.objects.begin(), lots.objects.end(),
                                   [](const auto& lot) { return static_cast<bool>(lot); });
  // Opened at 100 s, bidding may go on until just before 120 s; after that an unsold auction falls
  // through to the close button.
  if (!sold_ && offered && now - auctionOpenedAt_ < kBiddingTime) {
    for (engine::Component* c : engine.CreatedComponents<game::auction::SellObject>()) {
      if (c->isDestroyed() || !c->object().activeInHierarchy() || !IsInside(c->object(), screen))
        continue;
      if (fingers.Tap(engine, input, c->object(), now)) {
        sold_ = true;
        soldAt_ = now;
      }
      // Even a refused tap ends the call, so the start button is not pressed while a bid is up.
      return;
    }
    if (engine::SceneObject* start = ButtonFor(engine, &screen, "ReloadMG");
        start && now - auctionOpenedAt_ > kStartPause)
      fingers.Tap(engine, input, *start, now);
    return;
  }
  // Leave once the sale has had its moment on screen.
  if (sold_ && now - soldAt_ < kSaleShown) return;
  if (engine::SceneObject* close = ButtonFor(engine, &screen, "Close"))
    fingers.Tap(engine, input, *close, now);
}

}  // namespace burglar::bot
