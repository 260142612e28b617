#include "app/bot/loot_choice.h"

#include <algorithm>

#include "app/bot/caution.h"
#include "app/bot/route.h"
#include "engine/core/engine.h"
#include "game/theft/interaction_objects.h"

namespace burglar::bot {

namespace {

using Facing = game::residents::ResidentSight::Facing;

constexpr double kReview = 0.2;         // [Units: s] between two looks at the choice
constexpr float kGuardDistance = 5.0f;  // [Units: world units] loot this near a resident is guarded
constexpr double kGuardPatience = 2.0;  // [Units: s] before luring a guard away
constexpr float kLureReach = 6.0f;  // [Units: world units] a lure at least this far from the loot

constexpr double kForesee = 3.0;  // [Units: s] a resident's walk foreseen for a steal

// The first resident whose walk of the next few seconds, straight on as it goes now, brings it
// near `point`: the steal would be seen.
const ResidentView* Coming(const WorldSnapshot& world, glm::vec3 point) {
  for (const ResidentView& r : world.residents) {
    const float speed = glm::length(glm::vec2(r.velocity.x, r.velocity.z));
    if (speed < 0.1f) continue;
    const float reach = std::min(r.walkLeft, speed * static_cast<float>(kForesee));
    const glm::vec3 heading = r.velocity / speed;
    // The nearest point of the walk to `point`.
    const float along =
        std::clamp(glm::dot(glm::vec2(point.x - r.position.x, point.z - r.position.z),
                            glm::vec2(heading.x, heading.z)),
                   0.0f, reach);
    if (Flat(r.position + heading * along, point) < kGuardDistance) return &r;
  }
  return nullptr;
}

}  // namespace

void LootChooser::NewLevel(int attempt) {
  attempt_ = attempt;
  reviewedAt_ = -1.0;
  chosen_.reset();
  chosenIndex_ = -1;
  guardedSince_ = -1.0;
  used_.clear();
}

// A detour [Units: world units] added to the way to loot item `index` on this try: none on the
// first try, so the nearest goes first.
float LootChooser::Detour(int index) const {
  if (attempt_ == 0) return 0.0f;
  uint32_t h =
      static_cast<uint32_t>(attempt_) * 2654435761u ^ static_cast<uint32_t>(index + 1) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return static_cast<float>(h % 1000u) * 0.03f;
}

LootChoice LootChooser::Choose(engine::Engine& engine, const engine::NavigationWorld* nav,
                               const WorldSnapshot& world, float margin) {
  if (world.lootLeft <= 0 || world.loot.empty()) return {};
  const double now = world.now;
  const bool chosenLeft =
      std::any_of(world.loot.begin(), world.loot.end(),
                  [this](const LootView& l) { return l.index == chosenIndex_; });
  if (chosen_ && chosenLeft && now - reviewedAt_ < kReview) return {chosen_, nullptr};
  reviewedAt_ = now;

  const LootView* best = nullptr;
  const LootView* bestSafe = nullptr;
  float bestLength = 0.0f, bestSafeLength = 0.0f;
  const ResidentView* guard = nullptr;
  for (const LootView& item : world.loot) {
    FindCorners(nav, world.at, item.position, corners_);
    const float length = PathLength(world.at, corners_) + Detour(item.index);
    // A steal takes a while: residents that could turn and see the spot count too.
    const ResidentView* who =
        Threat(world, item.position, kGuardDistance, margin, Facing::AllRound);
    if (!who) who = Coming(world, item.position);
    if (!best || length < bestLength) {
      best = &item;
      bestLength = length;
      guard = who;
    }
    if (!who && (!bestSafe || length < bestSafeLength)) {
      bestSafe = &item;
      bestSafeLength = length;
    }
  }
  const LootView* pick = bestSafe ? bestSafe : best;
  chosen_ = pick->position;
  chosenIndex_ = pick->index;
  if (bestSafe) {
    guardedSince_ = -1.0;
    return {chosen_, nullptr};
  }
  if (guardedSince_ < 0) guardedSince_ = now;
  if (guard && now - guardedSince_ > kGuardPatience) {
    if (game::theft::InteractionObjects* lure =
            LureFor(engine, best->position, *guard->controller)) {
      used_.emplace_back(lure);
      guardedSince_ = -1.0;
      chosen_.reset();
      return {std::nullopt, lure};
    }
  }
  return {chosen_, nullptr};
}

// An unused device, away from `loot`, that draws `guard` to it.
game::theft::InteractionObjects* LootChooser::LureFor(
    engine::Engine& engine, glm::vec3 loot, const game::residents::NpcController& guard) const {
  for (engine::Component* c : engine.CreatedComponents<game::theft::InteractionObjects>()) {
    if (c->isDestroyed() || !c->object().activeInHierarchy()) continue;
    auto* device = static_cast<game::theft::InteractionObjects*>(c);
    if (device->enabled || device->bot.get() != &guard ||
        Flat(device->transform().position(), loot) < kLureReach ||
        std::any_of(used_.begin(), used_.end(),
                    [device](const auto& used) { return used.get() == device; }))
      continue;
    return device;
  }
  return nullptr;
}

}  // namespace burglar::bot
