#pragma once
// A level for the getaway tests: the level controller with its win and losing screens, the
// analytics facade, the burglar (model tagged "Player" with "UO_parent", and a catch volume with
// PlayerCheckBot), the drag canvas "QJAMLC_Canvas", the arrow, the getaway car "Car_01" with its
// two clips, one inactive twin per large item and its trigger volume "Car_01/Volume" (CheckWon)
// around the burglar's start, and "HiddenObject" with the loot. `extra` adds scene objects.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/clip_animation.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/residents/npc_controller.h"
#include "game/residents/player_check_bot.h"
#include "game/theft/check_won.h"
#include "tests/game/theft/theft_scene.h"
#include "tests/support/house_world.h"

namespace test {

constexpr float kHalfPhysicsStep = 0.01f;  // so that timings are seen to the hundredth

// A resident without a navigation agent (it stays where the test puts it): NpcController with
// the burglar as Player, the resident's animation parameters, and its "bot" child collider.
// `components` adds components (JSON, leading comma), `npcFields` NpcController fields.
inline std::string ResidentAt(const std::string& name, glm::vec3 at, float yaw = 0.0f,
                              const std::string& npcFields = "",
                              const std::string& components = "") {
  auto num = [](float v) { return std::to_string(v); };
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + num(at.x) + ", " +
         num(at.y) + ", " + num(at.z) + R"(], "rotation": [0, )" + num(yaw) +
         R"(, 0]}, "components": [
      {"type": "AnimationController", "controller": )" +
         BoolController({"stay", "walking", "run"}) + R"(},
      {"type": "NpcController", "Player": "Burglar")" +
         npcFields + "}" + components + R"(],
      "children": [{"name": "Bot", "tag": "bot", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.3}]}]})";
}

struct GetawayScene : HouseWorld {
  GetawayScene(int scene, const std::vector<Loot>& loot, const std::string& extra = "") {
    std::string items, twins;
    for (const Loot& l : loot) {
      items += (items.empty() ? "" : ", ") + TheftScene::LootJson(l);
      if (l.large) twins += R"({"name": ")" + l.name + R"(", "active": false}, )";
    }
    Load(scene, R"({"objects": [
      {"name": "GameLogic", "components": [{"type": "GameLogic", "Player": "Burglar",
        "prefabBar": "Bar", "LightObjects": "Additive_light", "HidenObjectText": "Canvas/Count",
        "GetItToTheCar": "Canvas/GetItToTheCar", "interface_won": "Canvas/Won",
        "interface_losing": "Canvas/Lost"}]},
      {"name": "Analytics", "components": [{"type": "MyAnalytics"}]},
      {"name": "AudioMixerObject", "components": [{"type": "AudioSource"},
        {"type": "AudioPlay", "main": "AudioMixerObject"}]},
      {"name": "Burglar", "children": [
        {"name": "Model", "tag": "Player", "components": [
          {"type": "CharacterMover", "radius": 0.3, "height": 2, "center": [0, 1, 0]},
          {"type": "AnimationController", "controller": {"parameters": [
            {"name": "voryet", "type": "bool"}, {"name": "stay", "type": "bool"},
            {"name": "padaet", "type": "bool"}, {"name": "Blend", "type": "float", "default": 1}],
            "states": [{"name": "idle"}]}}],
         "children": [{"name": "UO_parent", "transform": {"position": [0, 1.5, -0.5]}}]},
        {"name": "Catch", "transform": {"position": [0, 1, 0]}, "components": [
          {"type": "SphereCollider", "isTrigger": true, "radius": 0.5},
          {"type": "PlayerCheckBot"}]}]},
      {"name": "Bar", "transform": {"position": [0, 50, 0]}, "components": [
        {"type": "AnimationController", "controller": {"parameters": [
          {"name": "speed", "type": "float", "default": 1}], "states": [{"name": "fill"}]}}],
       "children": [{"name": "Fill", "components": [{"type": "Trail"}]}]},
      {"name": "Additive_light", "transform": {"position": [0, 60, 0]}},
      {"name": "Burst", "transform": {"position": [0, 70, 0]},
       "components": [{"type": "ParticleEffect"}]},
      {"name": "Canvas", "children": [{"name": "Count", "components": [{"type": "Text"}]},
        {"name": "GetItToTheCar", "active": false}, {"name": "Won", "active": false},
        {"name": "Lost", "active": false}]},
      {"name": "QJAMLC_Canvas"},
      {"name": "Holder", "children": [{"name": "arrow"}]},
      {"name": "Car_01", "components": [{"type": "ClipAnimation", "clips": [
          {"name": "new_car_DoorOpen", "length": 0.5}, {"name": "new_car_goOn", "length": 3}]}],
       "children": [)" +
                    twins + R"(
        {"name": "Volume", "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4], "center": [0, 1.5, 0]},
          {"type": "CheckWon"}]}]},
      {"name": "HiddenObject", "components": [{"type": "HiddenObjectAdd", "part": "Burst"}],
       "children": [)" +
                    items + "]}" + (extra.empty() ? "" : ", " + extra) + "]}");
    Frames(1);
    Steps(4);  // past the first physics steps: he is seen inside the car's volume
  }

  game::core::GameLogic& logic() const { return Get<game::core::GameLogic>("GameLogic"); }
  game::theft::CheckWon& car() const { return Get<game::theft::CheckWon>("Car_01/Volume"); }
  game::residents::PlayerCheckBot& catcher() const {
    return Get<game::residents::PlayerCheckBot>("Burglar/Catch");
  }
  engine::ClipAnimation& carClips() const { return Get<engine::ClipAnimation>("Car_01"); }
  game::residents::NpcController& resident(const std::string& name) const {
    return Get<game::residents::NpcController>(name);
  }
  // Found whether active or not (FindObject sees only active objects).
  engine::SceneObject& burglar() const { return *game::core::Global::Player; }
  engine::SceneObject& arrow() const { return *list().arrow; }
  game::theft::HiddenObjectAdd& list() const {
    return Get<game::theft::HiddenObjectAdd>("HiddenObject");
  }
  engine::SceneObject& screen(const std::string& name) const {
    return Find("Canvas").transform().Find(name)->object();
  }

  // Places the burglar's feet at (x, 0, z); the next physics step sees the move.
  void Put(float x, float z = 0.0f) { burglar().transform().SetPosition(glm::vec3(x, 0.0f, z)); }
  void LeaveCar() {
    Put(0.0f, -6.0f);
    Steps(4);
  }
  void BackToCar() { Put(0.0f, 0.0f); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world->Step(kHalfPhysicsStep);
  }
  // Walks into the loot at (x, z) and stays until the steal is over.
  void Steal(float x, float z, bool large) {
    Put(x, z);
    Steps(large ? 205 : 105);
  }
  // Steps until `clip` has been played `times` times; the game time then.
  double WaitForPlay(const std::string& clip, int times = 1) {
    RunUntil([&] { return PlaysOf(clip) >= times; }, 1.0, kHalfPhysicsStep);
    return Now();
  }
  int LogCount(const std::string& prefix) const {
    return static_cast<int>(LogLinesStartingWith(prefix).size());
  }
};

}  // namespace test
