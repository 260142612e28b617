#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/box_volume.h"
#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/seeded_random.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/auction/mg_auction.h"
#include "game/auction/sell_object.h"
#include "game/auction/swipe_objects.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/player/player_controller.h"
#include "game/residents/npc_controller.h"
#include "game/residents/resident_sight.h"
#include "game/theft/check_won.h"
#include "game/theft/interaction_objects.h"

namespace burglar {

namespace {

using engine::SceneObject;
using game::core::Global;

constexpr int kJoystickFinger = 0;
constexpr int kTapFinger = 1;
constexpr float kDragLength = 220.0f;    // [Units: px] past full strength (200 px)
constexpr float kDragStart = 30.0f;      // [Units: px] the first slide that starts a drag
constexpr double kTapPause = 0.6;        // [Units: s] between two taps on screens
constexpr double kStuckTime = 1.5;       // [Units: s] without progress before a detour
constexpr double kDetourTime = 0.6;      // [Units: s]
constexpr float kCornerReached = 0.35f;  // [Units: world units] a path corner counts as reached
constexpr float kSightMargin = 1.5f;     // [Units: world units] kept beyond a resident's view
constexpr double kMostWait = 6.0;        // [Units: s] of waiting for one resident to look away
constexpr float kLureReach = 6.0f;   // [Units: world units] a lure at least this far from the loot
constexpr double kDeviceTime = 2.5;  // [Units: s] spent switching a device on at most
constexpr float kGuardDistance = 4.5f;  // [Units: world units] loot this near a resident is guarded
constexpr float kWayDistance = 3.0f;    // [Units: world units] a resident this near is in the way
constexpr double kGuardPatience = 2.0;  // [Units: s] before luring a guard away
constexpr float kHideUntilAway = 6.0f;  // [Units: world units] residents kept off the car
constexpr double kLeastHide = 1.5;      // [Units: s] in the car at least
constexpr float kHideClose = 3.5f;      // [Units: world units] a resident this near keeps him in
constexpr double kLongestHide = 40.0;   // [Units: s] in the car at most while one is that near
constexpr double kMostHide = 6.0;       // [Units: s] in the car at most
constexpr float kStealAbort = 3.5f;     // [Units: world units] a resident this near ends a steal
constexpr double kFleeTime = 2.0;       // [Units: s] of making for the car after leaving a steal
constexpr double kStealCommit = 1.5;    // steal times after which a steal is seen through
constexpr double kStealStale = 4.0;     // steal times after which a steal is taken as over
constexpr double kFleeAhead = 3.0;      // [Units: s] of a flight foreseen
constexpr float kFleeClear = 2.2f;      // [Units: world units] kept from every resident in flight
constexpr float kFleeBetter = 0.25f;    // [Units: world units] a way round must keep further off
constexpr int kFleeDirections = 12;     // directions looked in for a way round
constexpr double kEscapeKeep = 1.0;     // [Units: s] a chosen way round is kept
constexpr double kDoorPatience = 1.0;   // [Units: s] at the car before stepping out and back
constexpr double kBackOffTime = 1.2;    // [Units: s]
constexpr float kDoorMargin = 0.5f;     // [Units: world units] his radius and a little more
constexpr float kDoorReach = 2.0f;      // [Units: world units] near a door volume of no box

bool IsInside(const SceneObject& object, const SceneObject& ancestor) {
  return object.transform().IsChildOf(ancestor.transform());
}

// The burglar's walking body: the root's first child carries the character mover.
const SceneObject* Burglar() {
  const SceneObject* root = Global::Player.get();
  if (!root) return nullptr;
  const engine::Transform* model = root->transform().GetChild(0);
  return model ? &model->object() : root;
}

float Flat(glm::vec3 a, glm::vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

float PathLength(glm::vec3 from, const std::vector<glm::vec3>& path) {
  float length = 0.0f;
  for (const glm::vec3& corner : path) {
    length += glm::distance(from, corner);
    from = corner;
  }
  return length;
}

// Where a person would tap to press the button of `object`: its centre when the topmost element
// there belongs to it.
std::optional<glm::vec2> TapPoint(engine::Engine& engine, const SceneObject& object) {
  auto* rect = object.GetComponent<engine::UIRect>();
  auto* ui = engine.Get<engine::UISystem>();
  if (!rect || !ui || !rect->canvas()) return std::nullopt;
  const glm::vec2 centre = rect->ScreenCenter();
  SceneObject* top = ui->Raycast(centre);
  if (!top || !IsInside(*top, object)) return std::nullopt;
  return centre;
}

// The active button under `screen` (or anywhere when null) bound to `operation`.
SceneObject* ButtonFor(engine::Engine& engine, const SceneObject* screen,
                       const std::string& operation) {
  for (engine::Button* button : engine.FindAll<engine::Button>()) {
    if (!button->interactable || (screen && !IsInside(button->object(), *screen))) continue;
    for (const engine::Binding& binding : button->onClick)
      if (binding.operation == operation) return &button->object();
  }
  return nullptr;
}

class AutoplayBot final : public Autoplay {
 public:
  explicit AutoplayBot(uint64_t seed) : random_(seed) {}

  void BeforeFrame(engine::Engine& engine, InputSink& input, double now) override {
    game::core::GameLogic* level = Global::GameLogic.get();
    if (engine.activeSceneIndex() != scene_ || !(levelSeen_ == level)) {
      Release(input, now);
      if (engine.activeSceneIndex() != scene_) attempt_ = 0;
      scene_ = engine.activeSceneIndex();
      levelSeen_ = level;
      NewLevel(now);
    }
    if (!level) {
      Release(input, now);
      return;
    }
    if (HandleScreens(engine, input, *level, now)) return;
    Play(engine, input, *level, now);
  }

 private:
  // --- Screens: auction, win, losing ------------------------------------------------------

  bool HandleScreens(engine::Engine& engine, InputSink& input, game::core::GameLogic& level,
                     double now) {
    if (auto* lots = engine.FindFirst<game::auction::SwipeObjects>()) {
      Release(input, now);
      Auction(engine, input, *lots, now);
      return true;
    }
    const SceneObject* won = level.interface_won.get();
    const SceneObject* lost = level.interface_losing.get();
    if (won && won->activeInHierarchy()) {
      Release(input, now);
      // One visit to the auction once a large item has been carried off, then on.
      const bool visit = !auctionVisited_ && carriedLargeItem_;
      if (SceneObject* b = ButtonFor(engine, won, visit ? "LoadAuction" : "GoNextLevel")) {
        if (Tap(engine, input, *b, now) && visit) auctionVisited_ = true;
      }
      return true;
    }
    if (lost && lost->activeInHierarchy()) {
      Release(input, now);
      // Caught: the next try takes the loot in another order and keeps further from views.
      if (!lostCounted_) {
        lostCounted_ = true;
        ++attempt_;
      }
      if (SceneObject* b = ButtonFor(engine, lost, "RestartLevel")) Tap(engine, input, *b, now);
      return true;
    }
    return false;
  }

  // Sells the lot on show: starts the bidding, taps the first bid button that shows up, and
  // closes the screen once the lot is sold or nothing is on offer.
  void Auction(engine::Engine& engine, InputSink& input, game::auction::SwipeObjects& lots,
               double now) {
    const SceneObject& screen = lots.object().transform().parent()
                                    ? lots.object().transform().parent()->object()
                                    : lots.object();
    if (auctionOpenedAt_ < 0) auctionOpenedAt_ = now;
    const bool offered = std::any_of(lots.objects.begin(), lots.objects.end(),
                                     [](const auto& lot) { return static_cast<bool>(lot); });
    if (!sold_ && offered && now - auctionOpenedAt_ < 20.0) {
      for (auto* bid : engine.FindAll<game::auction::SellObject>()) {
        if (!IsInside(bid->object(), screen)) continue;
        if (Tap(engine, input, bid->object(), now)) {
          sold_ = true;
          soldAt_ = now;
        }
        return;
      }
      if (SceneObject* start = ButtonFor(engine, &screen, "ReloadMG");
          start && now - auctionOpenedAt_ > 0.5)
        Tap(engine, input, *start, now);
      return;
    }
    // Leave once the sale has had its moment on screen.
    if (sold_ && now - soldAt_ < 3.5) return;
    if (SceneObject* close = ButtonFor(engine, &screen, "Close")) Tap(engine, input, *close, now);
  }

  bool Tap(engine::Engine& engine, InputSink& input, const SceneObject& target, double now) {
    if (now < nextTapAt_) return false;
    const std::optional<glm::vec2> at = TapPoint(engine, target);
    if (!at) return false;
    Send(input, now, InputEvent::Op::Down, *at, kTapFinger);
    Send(input, now, InputEvent::Op::Up, *at, kTapFinger);
    nextTapAt_ = now + kTapPause;
    return true;
  }

  // --- Playing a level --------------------------------------------------------------------

  void NewLevel(double now) {
    pressPoint_.reset();
    usedDevices_.clear();
    device_ = nullptr;
    lastProgressAt_ = now;
    waitingSince_ = -1.0;
    guardedSince_ = -1.0;
    fleeUntil_ = -1.0;
    escape_.reset();
    atDoorSince_ = -1.0;
    backOffUntil_ = -1.0;
    stealSince_ = -1.0;
    auctionOpenedAt_ = -1.0;
    sold_ = false;
    lostCounted_ = false;
    sightMargin_ = kSightMargin + (attempt_ % 2 == 1 ? 1.5f : 0.0f);
  }

  // A detour [Units: world units] added to the way to loot item `index` on this try: none on the
  // first try, so the nearest goes first; after a catch the order changes from try to try.
  float LootDetour(int index) const {
    if (attempt_ == 0) return 0.0f;
    uint32_t h =
        static_cast<uint32_t>(attempt_) * 2654435761u ^ static_cast<uint32_t>(index + 1) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h % 1000u) * 0.03f;
  }

  void Play(engine::Engine& engine, InputSink& input, game::core::GameLogic& level, double now) {
    const SceneObject* burglar = Burglar();
    const SceneObject* root = Global::Player.get();
    if (!burglar || !root || Global::LevelLose) {
      Release(input, now);
      return;
    }
    if (Global::gruz) carriedLargeItem_ = true;
    if (!door_) door_ = engine.FindFirst<game::theft::CheckWon>();
    const glm::vec3 at = burglar->transform().position();
    const std::vector<game::residents::NpcController*> residents =
        engine.FindAll<game::residents::NpcController>();
    // A steal or a device switching on runs while he stands still: keep off the joystick, unless
    // a resident comes up or gives chase early in a steal, when he lets the item be and makes for
    // the car (a fresh drag ends the steal). Past that point he stays to finish it.
    // A steal cut short by a scene load leaves its flag up until the next drag: past four steal
    // times he stops waiting for it and walks on.
    if (Global::voryet && stealSince_ < 0) stealSince_ = now;
    if (Global::voryet && now - stealSince_ <= kStealStale * Global::StealTime) {
      const bool danger =
          std::any_of(residents.begin(), residents.end(), [](const auto* r) { return r->run; }) ||
          std::any_of(residents.begin(), residents.end(), [at](const auto* r) {
            return Flat(r->object().transform().position(), at) < kStealAbort;
          });
      if (!danger || now - stealSince_ > kStealCommit * Global::StealTime) {
        Release(input, now);
        lastProgressAt_ = now;
        return;
      }
      fleeUntil_ = now + kFleeTime;
    } else if (!Global::voryet) {
      stealSince_ = -1.0;
    }
    // Hidden in the car: let go, and stay in until the residents are well away; the next drag
    // brings him out.
    if (!root->activeSelf()) {
      Release(input, now);
      if (hiddenSince_ < 0) hiddenSince_ = now;
      float nearest = std::numeric_limits<float>::infinity();
      for (const auto* r : residents)
        nearest = std::min(nearest, Flat(r->object().transform().position(), at));
      // One standing at the car would have him the moment he stepped out.
      const double hidden = now - hiddenSince_;
      if (hidden < kLeastHide || (nearest < kHideUntilAway && hidden < kMostHide) ||
          (nearest < kHideClose && hidden < kLongestHide))
        return;
    } else {
      hiddenSince_ = -1.0;
    }
    const bool chased =
        std::any_of(residents.begin(), residents.end(), [](const auto* r) { return r->run; });
    // At the car with a load or the last item, and nothing happens: he came out of hiding just
    // outside its door, so it still counts him as there. Out a few steps and back in.
    if (StuckAtTheDoor(level, at, now)) {
      if (const auto* door = door_.get()) {
        const glm::vec3 from = door->object().transform().position();
        const glm::vec3 away = at - from;
        Walk(engine, input, at,
             at + glm::normalize(glm::vec3(away.x, 0.0f, away.z) + glm::vec3(1e-3f, 0.0f, 0.0f)),
             now);
        return;
      }
    }

    // Chased: the booster, when it has filled up again, doubles his speed for a while.
    if (chased) Boost(engine, input, level, now);

    std::optional<glm::vec3> goal;
    bool careful = true;  // wait out residents' views on the way
    if (chased) {
      goal = CarPosition(level);  // hiding in the car ends every chase
      device_ = nullptr;
      careful = false;
      // Still standing at the car where he dropped his load: the door opens only to one who
      // comes up to it, so he steps back out first.
      const auto* door = door_.get();
      if (goal && door && door->count == 1 && !Global::gruz && InDoorVolume(at)) {
        const glm::vec3 away = at - *goal;
        Walk(engine, input, at, at + glm::normalize(glm::vec3(away.x, 0.0f, away.z) + 1e-4f), now);
        return;
      }
      // Not past a resident: when the way to the car runs by one, a way round first.
      if (goal) {
        if (const std::optional<glm::vec3> corner = Escape(engine, at, *goal, residents, now)) {
          Walk(engine, input, at, *corner, now);
          return;
        }
      }
    } else if (now < fleeUntil_) {
      goal = CarPosition(level);
      device_ = nullptr;
      careful = false;
    } else if (SwitchingDevice(now)) {
      goal = device_->object().transform().position();
      if (Flat(at, *goal) < 0.3f) {  // standing in it while the bar fills
        Release(input, now);
        lastProgressAt_ = now;
        return;
      }
    } else {
      device_ = nullptr;
      if (!Global::gruz) goal = NextLoot(engine, at, residents, now);
      if (!goal) goal = CarPosition(level);
    }
    if (!goal) {
      Release(input, now);
      return;
    }
    std::vector<glm::vec3> path = PathTo(engine, at, *goal);
    if (careful && MustWait(engine, at, path, residents, now)) {
      // Where he stands is no place to wait when a resident is about to walk into him.
      if (Threatened(engine, at, residents, 2.5f)) {
        if (auto car = CarPosition(level)) {
          Walk(engine, input, at, PathTo(engine, at, *car).front(), now);
          return;
        }
      }
      Release(input, now);
      lastProgressAt_ = now;
      return;
    }
    Walk(engine, input, at, path.empty() ? *goal : path.front(), now);
  }

  // Whether he should step out of the car's volume and come back in. Only while he stands in
  // it: a door that last saw him go in while he hid still counts him after he comes out
  // elsewhere, and walking back in and out again is what clears that.
  bool StuckAtTheDoor(const game::core::GameLogic& level, glm::vec3 at, double now) {
    const auto* door = door_.get();
    const bool waiting =
        door && door->count == 1 && (Global::gruz || level.HidenObject <= 0) && InDoorVolume(at);
    if (!waiting) {
      atDoorSince_ = -1.0;
      return now < backOffUntil_;
    }
    if (atDoorSince_ < 0) atDoorSince_ = now;
    if (now - atDoorSince_ > kDoorPatience && now >= backOffUntil_) {
      backOffUntil_ = now + kBackOffTime;
      atDoorSince_ = -1.0;
    }
    return now < backOffUntil_;
  }

  // How near the residents come to him [Units: world units] while he walks `way` (his position
  // first) for a few seconds, each running straight at him meanwhile: in flight every one of
  // them may join the chase.
  float ClosestChaser(engine::Engine& engine, const std::vector<glm::vec3>& way,
                      const std::vector<game::residents::NpcController*>& residents) const {
    const float speed = WalkingSpeed(engine);
    std::vector<glm::vec3> chasers;
    std::vector<float> paces;
    for (const auto* r : residents) {
      chasers.push_back(r->object().transform().position());
      const auto* agent = r->npc.get();
      paces.push_back(agent ? agent->speed : 0.0f);
    }
    float closest = 1e9f;
    constexpr double kStep = 0.1;  // [Units: s]
    for (double t = 0.0; t <= kFleeAhead; t += kStep) {
      const glm::vec3 me = Along(way, speed * static_cast<float>(t));
      for (std::size_t i = 0; i < chasers.size(); ++i) {
        const float d = Flat(chasers[i], me);
        closest = std::min(closest, d);
        if (d > 1e-3f)
          chasers[i] +=
              (me - chasers[i]) * std::min(1.0f, paces[i] * static_cast<float>(kStep) / d);
      }
    }
    return closest;
  }

  // The point `distance` along the polyline `points`; its end past the end.
  static glm::vec3 Along(const std::vector<glm::vec3>& points, float distance) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      const float length = Flat(points[i - 1], points[i]);
      if (length < 1e-4f) continue;
      if (distance <= length)
        return points[i - 1] + (points[i] - points[i - 1]) * (distance / length);
      distance -= length;
    }
    return points.back();
  }

  // In a chase, the next corner of a way round to a nearby place that keeps him further from
  // the residents than the way to the car would; none while that way is clear or nothing does
  // better.
  std::optional<glm::vec3> Escape(engine::Engine& engine, glm::vec3 at, glm::vec3 car,
                                  const std::vector<game::residents::NpcController*>& residents,
                                  double now) {
    const auto* nav = engine.Get<engine::NavigationWorld>();
    if (!nav) return std::nullopt;
    auto wayTo = [&](glm::vec3 to) {
      std::vector<glm::vec3> way{at};
      const std::vector<glm::vec3> path = PathTo(engine, at, to);
      way.insert(way.end(), path.begin(), path.end());
      return way;
    };
    const float home = ClosestChaser(engine, wayTo(car), residents);
    if (home > kFleeClear) {
      escape_.reset();
      return std::nullopt;
    }
    if (escape_ && now < escapeUntil_ && Flat(at, *escape_) > kCornerReached)
      return wayTo(*escape_)[1];
    escape_.reset();
    float best = home;
    for (float reach : {4.0f, 7.0f}) {
      for (int i = 0; i < kFleeDirections; ++i) {
        const float angle =
            2.0f * glm::pi<float>() * static_cast<float>(i) / static_cast<float>(kFleeDirections);
        const std::optional<glm::vec3> spot = nav->SamplePosition(
            at + reach * glm::vec3(std::sin(angle), 0.0f, std::cos(angle)), 1.0f);
        if (!spot) continue;
        const std::vector<glm::vec3> way = wayTo(*spot);
        if (PathLength(at, {way.begin() + 1, way.end()}) > 2.0f * reach) continue;
        const float closest = ClosestChaser(engine, way, residents);
        if (closest > best + kFleeBetter) {
          best = closest;
          escape_ = *spot;
        }
      }
    }
    escapeUntil_ = now + kEscapeKeep;
    if (!escape_) return std::nullopt;
    return wayTo(*escape_)[1];
  }

  // Taps the booster once it has charged up again.
  void Boost(engine::Engine& engine, InputSink& input, const game::core::GameLogic& level,
             double now) {
    const engine::Image* charge = level.ButtonBuster.get();
    if (!charge || charge->fillAmount() < 1.0f) return;
    if (SceneObject* button = ButtonFor(engine, nullptr, "Buster"))
      Tap(engine, input, *button, now);
  }

  static float WalkingSpeed(engine::Engine& engine) {
    const auto* walker = engine.FindFirst<game::player::PlayerController>();
    return walker && walker->moveSpeed > 0.1f ? walker->moveSpeed : 4.0f;
  }

  // Whether a resident (not lured elsewhere) is within `near` of `point` or sees it.
  bool Threatened(engine::Engine& engine, glm::vec3 point,
                  const std::vector<game::residents::NpcController*>& residents, float near,
                  const game::residents::NpcController** who = nullptr,
                  bool anyFacing = false) const {
    for (const auto* resident : residents) {
      const glm::vec3 p = resident->object().transform().position();
      const auto* sight = resident->object().GetComponent<game::residents::ResidentSight>();
      if (Flat(p, point) < near ||
          (sight && InView(engine, *resident, *sight, point, sightMargin_, anyFacing))) {
        if (who) *who = resident;
        return true;
      }
    }
    return false;
  }

  // Whether his body at `at` overlaps the car's door volume (with room for his radius).
  bool InDoorVolume(glm::vec3 at) const {
    const auto* door = door_.get();
    if (!door) return false;
    if (!door->object().GetComponent<engine::BoxCollider>())
      return Flat(at, door->object().transform().position()) < kDoorReach;
    // The margin is in the volume's own units, which are world units: no level scales it.
    return InsideBoxVolume(door->object(), at, kDoorMargin, true);
  }

  // Where he gets into the car: the volume by its door, else the car itself.
  std::optional<glm::vec3> CarPosition(const game::core::GameLogic& level) const {
    if (const auto* door = door_.get()) return door->object().transform().position();
    if (const SceneObject* car = level.Car.get()) return car->transform().position();
    return std::nullopt;
  }

  // The corners left to walk to `goal`, the first one not yet reached first.
  std::vector<glm::vec3> PathTo(engine::Engine& engine, glm::vec3 at, glm::vec3 goal) const {
    std::vector<glm::vec3> path;
    if (const auto* nav = engine.Get<engine::NavigationWorld>()) path = nav->FindPath(at, goal);
    auto reached = std::find_if(path.begin(), path.end(),
                                [at](glm::vec3 c) { return Flat(c, at) > kCornerReached; });
    path.erase(path.begin(), reached);
    if (path.empty() || Flat(path.back(), goal) > 0.5f) path.push_back(goal);
    return path;
  }

  // The loot item nearest along the navigation mesh, preferring items no resident is near or
  // looking at. When the only items left stay guarded for a while, the device that lures the
  // guard away is switched on first, when there is one far enough from the item.
  std::optional<glm::vec3> NextLoot(engine::Engine& engine, glm::vec3 at,
                                    const std::vector<game::residents::NpcController*>& residents,
                                    double now) {
    const SceneObject* loot = engine.FindObject("HiddenObject");
    if (!loot || Global::GameLogic->HidenObject <= 0) return std::nullopt;
    std::optional<glm::vec3> best, bestSafe;
    float bestLength = 0.0f, bestSafeLength = 0.0f;
    const game::residents::NpcController* guard = nullptr;
    int index = -1;
    for (const engine::Transform* child : loot->transform().children()) {
      ++index;
      if (!child->object().activeInHierarchy()) continue;
      const glm::vec3 p = child->position();
      const float length = PathLength(at, PathTo(engine, at, p)) + LootDetour(index);
      const game::residents::NpcController* who = nullptr;
      // A steal takes a while: residents that could turn and see the spot count too.
      const bool guarded = Threatened(engine, p, residents, kGuardDistance, &who, true);
      if (!best || length < bestLength) {
        best = p;
        bestLength = length;
        guard = guarded ? who : nullptr;
      }
      if (!guarded && (!bestSafe || length < bestSafeLength)) {
        bestSafe = p;
        bestSafeLength = length;
      }
    }
    if (bestSafe) {
      guardedSince_ = -1.0;
      return bestSafe;
    }
    if (!best) return std::nullopt;
    if (guardedSince_ < 0) guardedSince_ = now;
    if (guard && now - guardedSince_ > kGuardPatience) {
      if (game::theft::InteractionObjects* lure = LureFor(engine, *best, *guard)) {
        device_ = lure;
        deviceSince_ = now;
        usedDevices_.emplace_back(lure);
        guardedSince_ = -1.0;
        return lure->object().transform().position();
      }
    }
    return best;
  }

  // An unused device, away from `loot`, that draws `guard` to it.
  game::theft::InteractionObjects* LureFor(engine::Engine& engine, glm::vec3 loot,
                                           const game::residents::NpcController& guard) const {
    for (auto* device : engine.FindAll<game::theft::InteractionObjects>()) {
      if (device->enabled || device->bot.get() != &guard ||
          Flat(device->object().transform().position(), loot) < kLureReach ||
          std::any_of(usedDevices_.begin(), usedDevices_.end(),
                      [device](const auto& used) { return used == device; }))
        continue;
      return device;
    }
    return nullptr;
  }

  // Whether the device being switched on still needs him.
  bool SwitchingDevice(double now) const {
    return device_ && !device_->enabled && now - deviceSince_ < kDeviceTime + 8.0;
  }

  // Holds back while the next stretch of the path lies in a resident's view or way and he
  // himself is not yet seen; gives up waiting after a while.
  bool MustWait(engine::Engine& engine, glm::vec3 at, const std::vector<glm::vec3>& path,
                const std::vector<game::residents::NpcController*>& residents, double now) {
    if (path.empty()) return false;
    const glm::vec3 ahead = at + glm::normalize(path.front() - at + glm::vec3(1e-4f)) *
                                     std::min(1.5f, glm::distance(path.front(), at));
    for (const auto* resident : residents) {
      const auto* sight = resident->object().GetComponent<game::residents::ResidentSight>();
      if (sight && InView(engine, *resident, *sight, at, 0.0f)) return false;  // seen: go on
    }
    if (!Threatened(engine, ahead, residents, kWayDistance)) {
      waitingSince_ = -1.0;
      return false;
    }
    if (waitingSince_ < 0) waitingSince_ = now;
    if (now - waitingSince_ > kMostWait) {
      if (now - waitingSince_ > kMostWait + 1.5) waitingSince_ = now;  // try again later
      return false;
    }
    return true;
  }

  static bool InView(engine::Engine& engine, const game::residents::NpcController& resident,
                     const game::residents::ResidentSight& sight, glm::vec3 point, float margin,
                     bool anyFacing = false) {
    const engine::Transform& t = resident.object().transform();
    const glm::vec3 eye = t.position() + glm::vec3(0.0f, sight.eyeHeight, 0.0f);
    const glm::vec3 target = point + glm::vec3(0.0f, sight.eyeHeight, 0.0f);
    const glm::vec3 to = target - eye;
    const float distance = glm::length(glm::vec2(to.x, to.z));
    if (distance > sight.viewDistance + margin) return false;
    if (distance > 1e-3f && !anyFacing) {
      const glm::vec3 forward = t.forward();
      const float cosine =
          glm::dot(glm::normalize(glm::vec2(forward.x, forward.z)), glm::vec2(to.x, to.z)) /
          distance;
      const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * engine::mathf::kRad2Deg;
      if (angle > sight.viewAngle + (margin > 0.0f ? 15.0f : 0.0f)) return false;
    }
    auto* physics = engine.Get<engine::PhysicsWorld>();
    if (!physics || distance < 1e-3f) return true;
    const auto hit =
        physics->Raycast(eye, to, glm::length(to), static_cast<uint32_t>(sight.sightLayers),
                         engine::QueryTriggers::Ignore);
    if (!hit || !hit->collider) return true;
    // Only walls and furniture hide him: a hit on the burglar or on a resident does not.
    const SceneObject& hitObject = hit->collider->object();
    return hitObject.CompareTag("Player") || hitObject.CompareTag("bot") ||
           (Burglar() && IsInside(hitObject, *Global::Player));
  }

  void Walk(engine::Engine& engine, InputSink& input, glm::vec3 from, glm::vec3 toward,
            double now) {
    // Walking into a wall or a resident's back: try another way for a moment.
    if (glm::distance(from, lastPosition_) > 0.3f) {
      lastPosition_ = from;
      lastProgressAt_ = now;
    } else if (now - lastProgressAt_ > kStuckTime) {
      detourUntil_ = now + kDetourTime;
      detourAngle_ = random_.Range(60.0f, 120.0f) * (random_.Range(0, 2) == 0 ? -1.0f : 1.0f);
      lastProgressAt_ = now;
    }

    float worldYaw = std::atan2(toward.x - from.x, toward.z - from.z) * engine::mathf::kRad2Deg;
    if (now < detourUntil_) worldYaw += detourAngle_;
    float cameraYaw = 0.0f;
    if (const engine::Camera* camera = engine::Camera::Main(engine))
      cameraYaw = camera->object().transform().eulerAngles().y;
    const float heading = (worldYaw - cameraYaw) * engine::mathf::kDeg2Rad;
    const glm::vec2 direction(std::sin(heading), std::cos(heading));

    if (!holding_) {
      // Touch down, then a short slide in the heading: the drag starts there, and that point is
      // the joystick's centre from then on.
      const glm::vec2 press = PressPoint(engine);
      Send(input, now, InputEvent::Op::Down, press, kJoystickFinger);
      dragCentre_ = press + kDragStart * direction;
      Send(input, now, InputEvent::Op::Move, dragCentre_, kJoystickFinger);
      holding_ = true;
    }
    finger_ = dragCentre_ + kDragLength * direction;
    Send(input, now, InputEvent::Op::Move, finger_, kJoystickFinger);
  }

  // A point of the joystick area: the screen point nearest the lower middle whose topmost
  // element belongs to the joystick's object.
  glm::vec2 PressPoint(engine::Engine& engine) {
    if (pressPoint_) return *pressPoint_;
    const glm::vec2 screen = engine.screenSize();
    const glm::vec2 preferred(screen.x * 0.5f, screen.y * 0.25f);
    pressPoint_ = preferred;
    auto* ui = engine.Get<engine::UISystem>();
    auto* joystick = engine.FindFirst<game::player::PlayerController>();
    if (!ui || !joystick) return *pressPoint_;
    std::optional<glm::vec2> best;
    for (float y = 40.0f; y < screen.y; y += 80.0f) {
      for (float x = 40.0f; x < screen.x; x += 80.0f) {
        const glm::vec2 p(x, y);
        SceneObject* hit = ui->Raycast(p);
        if (!hit || !IsInside(*hit, joystick->object())) continue;
        if (!best || glm::distance(p, preferred) < glm::distance(*best, preferred)) best = p;
      }
    }
    if (best) pressPoint_ = best;
    return *pressPoint_;
  }

  void Release(InputSink& input, double now) {
    if (holding_) Send(input, now, InputEvent::Op::Up, finger_, kJoystickFinger);
    holding_ = false;
  }

  static void Send(InputSink& input, double now, InputEvent::Op op, glm::vec2 position, int id) {
    InputEvent event;
    event.t = now;
    event.op = op;
    event.position = position;
    event.id = id;
    input.Deliver(event);
  }

  engine::SeededRandom random_;
  int scene_ = -2;
  int attempt_ = 0;  // tries at this level so far that ended in a catch
  bool lostCounted_ = false;
  float sightMargin_ = kSightMargin;
  engine::Ref<game::core::GameLogic> levelSeen_;
  bool holding_ = false;
  glm::vec2 finger_{0.0f};
  glm::vec2 dragCentre_{0.0f};
  std::optional<glm::vec2> pressPoint_;
  double nextTapAt_ = 0.0;
  glm::vec3 lastPosition_{0.0f};
  double lastProgressAt_ = 0.0;
  double detourUntil_ = -1.0;
  float detourAngle_ = 0.0f;
  double waitingSince_ = -1.0;
  double guardedSince_ = -1.0;
  double hiddenSince_ = -1.0;
  double fleeUntil_ = -1.0;
  std::optional<glm::vec3> escape_;  // where a way round a chase leads
  double escapeUntil_ = -1.0;
  engine::Ref<game::theft::CheckWon> door_;  // the car's door volume
  double atDoorSince_ = -1.0;
  double backOffUntil_ = -1.0;
  double stealSince_ = -1.0;
  engine::Ref<game::theft::InteractionObjects> device_;  // the device being switched on
  double deviceSince_ = 0.0;
  std::vector<engine::Ref<game::theft::InteractionObjects>> usedDevices_;
  bool carriedLargeItem_ = false;
  bool auctionVisited_ = false;
  double auctionOpenedAt_ = -1.0;
  bool sold_ = false;
  double soldAt_ = 0.0;
};

}  // namespace

std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed) {
  return std::make_unique<AutoplayBot>(seed);
}

}  // namespace burglar
