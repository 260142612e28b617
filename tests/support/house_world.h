#pragma once
// A level world with physics and navigation, for the theft and resident scenario tests: scenes
// are JSON text loaded under a scene number, the navigation mesh is built from their static
// solid colliders, and the engine runs on simulated time.
//
//   test::HouseWorld w;
//   w.Load(1, R"({"objects": [...]})");
//   w.Frames(60);
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/animation_controller.h"
#include "engine/core/engine.h"
#include "engine/nav/navigation_world.h"
#include "engine/physics/physics_world.h"
#include "game/theft/object_logic.h"
#include "tests/support/level_world.h"

namespace test {

struct HouseWorld : LevelWorld {
  engine::PhysicsWorld* physics = nullptr;
  engine::NavigationWorld* nav = nullptr;

  HouseWorld() {
    game::theft::ObjectLogic::ResetStatics();
    engine::RegisterPhysicsTypes(types);
    engine::RegisterNavTypes(types);
    Start();
    physics = &engine::AddPhysics(*world);
    nav = &engine::AddNavigation(*world);
  }
  ~HouseWorld() { game::theft::ObjectLogic::ResetStatics(); }

  // Loads `json` as scene number `index`; throws with the loader's message on failure.
  void Load(int index, const std::string& json) {
    const engine::LoadResult r =
        world->LoadSceneFromText(json, "house" + std::to_string(index), index);
    if (!r.ok) throw std::runtime_error(r.error.ToString());
  }

  engine::SceneObject& Find(const std::string& path) const {
    engine::SceneObject* o = world->FindObject(path);
    if (!o) throw std::runtime_error("no active object " + path);
    return *o;
  }
  template <class T>
  T& Get(const std::string& path) const {
    T* c = Find(path).GetComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  bool AnimBool(const std::string& path, const char* name) const {
    return Get<engine::AnimationController>(path).GetBool(name);
  }

  // Frames of `dt` until `done()` holds or `seconds` of game time have passed; true if it held.
  template <class F>
  bool RunUntil(F done, double seconds, float dt = kFrame) {
    const double end = world->time().timeExact + seconds;
    while (world->time().timeExact < end) {
      world->Step(dt);
      if (done()) return true;
    }
    return false;
  }
  double Now() const { return world->time().timeExact; }
  int PlaysOf(const std::string& clip) const {
    int n = 0;
    for (const std::string& c : PlayedClips()) n += c == clip ? 1 : 0;
    return n;
  }
};

// Inline controller assets with bool parameters, for scene JSON.
inline std::string BoolController(std::initializer_list<const char*> names) {
  std::string out = R"({"parameters": [)";
  bool first = true;
  for (const char* n : names) {
    out += (first ? "" : ", ") + std::string(R"({"name": ")") + n + R"(", "type": "bool"})";
    first = false;
  }
  return out + R"(], "states": [{"name": "idle"}]})";
}

}  // namespace test
