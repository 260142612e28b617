/*
 * Refills one kept WorldSnapshot from the engine's component lists and the game's globals. Take
 * returns a reference to that same object, so the next call overwrites what a caller still holds.
 * When the level differs from the last one seen, NewLevel finds the loot list again and forgets
 * the residents' eyes before anything reads them. Without a level the call ends early with lists
 * emptied and screen flags cleared, while fields such as the burglar's position keep their last
 * values.
 */
#include "app/bot/world_snapshot.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/auction/swipe_objects.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/player/player_controller.h"
#include "game/residents/npc_controller.h"
#include "game/residents/resident_sight.h"
#include "game/theft/check_won.h"

namespace burglar::bot {

namespace {

using engine::SceneObject;
using game::core::Global;

// The first component of type T on an object active in the hierarchy, from the engine's list.
template <class T>
T* FirstActive(const engine::Engine& engine) {
  for (engine::Component* c : engine.CreatedComponents<T>())
    if (!c->isDestroyed() && c->object().activeInHierarchy()) return static_cast<T*>(c);
  return nullptr;
}

// The burglar's walking body: the root's first child carries the character mover.
const SceneObject* Burglar() {
  const SceneObject* root = Global::Player.get();
  if (!root) return nullptr;
  const engine::Transform* model = root->transform().GetChild(0);
  return model ? &model->object() : root;
}

bool Shown(const engine::Ref<SceneObject>& screen) {
  const SceneObject* s = screen.get();
  return s && s->activeInHierarchy();
}

}  // namespace

// Height is dropped: (0, 5, 0) and (3, 0, 4) are 5 apart.
float Flat(glm::vec3 a, glm::vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

float WorldSnapshot::NearestResident(glm::vec3 point) const {
  // Starting from infinity makes an empty list answer infinity, which passes any "far enough" test
  // without a special case.
  float nearest = std::numeric_limits<float>::infinity();
  for (const ResidentView& r : residents) nearest = std::min(nearest, Flat(r.position, point));
  return nearest;
}

void SnapshotTaker::NewLevel(engine::Engine& engine) {
  lootList_ = engine.FindObject("HiddenObject");
  eyes_.clear();
}

const WorldSnapshot& SnapshotTaker::Take(engine::Engine& engine, double now) {
  WorldSnapshot& s = snapshot_;
  s.now = now;
  s.scene = engine.activeSceneIndex();
  s.level = Global::GameLogic.get();
  if (!(levelSeen_ == s.level)) {
    levelSeen_ = s.level;
    NewLevel(engine);
  }
  // Cleared ahead of the early return, so nothing from the previous level shows through when no
  // level runs.
  s.auction = nullptr;
  s.wonShown = s.lostShown = false;
  s.playing = false;
  s.residents.clear();
  s.loot.clear();
  s.chased = false;
  s.door = nullptr;
  s.car.reset();
  if (!s.level) return s;

  s.auction = FirstActive<game::auction::SwipeObjects>(engine);
  s.wonShown = Shown(s.level->interface_won);
  s.lostShown = Shown(s.level->interface_losing);

  const SceneObject* root = Global::Player.get();
  const SceneObject* body = Burglar();
  s.playing = root && body && !Global::LevelLose;
  if (body) s.at = body->transform().position();
  // An inactive root object is what marks him as hidden; his position above is still read from the
  // body then.
  s.hidden = root && !root->activeSelf();
  s.stealing = Global::voryet;
  s.carrying = Global::gruz;
  s.lootLeft = s.level->HidenObject;
  s.stealTime = Global::StealTime;
  const auto* walker = FirstActive<game::player::PlayerController>(engine);
  // With no active controller, or a speed of 0.1 or less, 4 is used instead, so the walking speed
  // stays above zero for those who divide by it.
  s.walkingSpeed = walker && walker->moveSpeed > 0.1f ? walker->moveSpeed : 4.0f;
  const engine::Camera* camera = engine::Camera::Main(engine);
  s.cameraYaw = camera ? camera->object().transform().eulerAngles().y : 0.0f;
  const engine::Image* charge = s.level->ButtonBuster.get();
  s.boostReady = charge && charge->fillAmount() >= 1.0f;

  // Residents, in the order they were made; their eyes are looked up once.
  for (engine::Component* c : engine.CreatedComponents<game::residents::NpcController>()) {
    if (c->isDestroyed() || !c->object().activeInHierarchy()) continue;
    auto* resident = static_cast<game::residents::NpcController*>(c);
    auto known = std::find_if(eyes_.begin(), eyes_.end(),
                              [resident](const Eyes& e) { return e.resident.get() == resident; });
    if (known == eyes_.end()) {
      // An entry is stored even when the resident has no sight component, so that the failed
      // lookup is not repeated every frame.
      eyes_.push_back({resident, c->object().GetComponent<game::residents::ResidentSight>()});
      // push_back may move the buffer and invalidate the old iterator, so it is taken afresh.
      known = eyes_.end() - 1;
    }
    ResidentView view;
    view.position = resident->transform().position();
    view.chasing = resident->run;
    const engine::NavAgent* agent = resident->npc.get();
    view.pace = agent ? agent->speed : 0.0f;
    // Without an agent the velocity and the remaining walk keep the view's defaults of zero.
    if (agent) {
      view.velocity = agent->velocity();
      view.walkLeft = agent->remainingDistance();
    }
    view.controller = resident;
    view.sight = known->sight.get();
    s.chased = s.chased || view.chasing;
    s.residents.push_back(view);
  }

  if (const SceneObject* list = lootList_.get(); list && list->activeInHierarchy()) {
    int index = -1;
    for (const engine::Transform* child : list->transform().children()) {
      // Counted before the activity test, so indices stay tied to the child's place: of three
      // children with the middle one inactive, 0 and 2 are listed.
      ++index;
      if (child->object().activeInHierarchy()) s.loot.push_back({child->position(), index});
    }
  }

  s.door = FirstActive<game::theft::CheckWon>(engine);
  // An active door volume takes precedence over the level's car object; with neither, the position
  // stays empty from the reset above.
  if (s.door)
    s.car = s.door->transform().position();
  else if (const SceneObject* car = s.level->Car.get())
    s.car = car->transform().position();
  return s;
}

}  // namespace burglar::bot
