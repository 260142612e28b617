#pragma once
// A small level for the theft tests: the level controller, the burglar (model tagged "Player"
// with a character mover and "UO_parent"), the steal-bar, light and burst templates, the loot
// counter label and prompt, the standing effects player, the arrow and "HiddenObject" with the
// loot items given. Each item is a 2 x 2 x 2 cube trigger at (x, 0.5, z).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/theft/hidden_object_add.h"
#include "game/theft/object_logic.h"
#include "tests/support/house_world.h"

namespace test {

struct Loot {
  std::string name;
  float x = 0.0f;
  bool large = false;  // tag "UO"
  float z = 0.0f;
};

struct TheftScene : HouseWorld {
  static std::string LootJson(const Loot& l) {
    return R"({"name": ")" + l.name + R"(", "tag": ")" + (l.large ? "UO" : "Untagged") +
           R"(", "transform": {"position": [)" + std::to_string(l.x) + ", 0.5, " +
           std::to_string(l.z) + R"(], "scale": [2, 2, 2]},
       "components": [{"type": "MeshRenderer", "material": {"color": [0, 1, 0, 1]}},
                      {"type": "MeshCollider", "mesh": "cube"}, {"type": "ColorAnimate"}],
       "children": [{"name": "Lid", "components": [{"type": "MeshRenderer",
                     "material": {"color": [0, 1, 0, 1]}}, {"type": "ColorAnimate"}]}]})";
  }

  // Loads the level as scene `scene`, with `loot` under "HiddenObject", and runs its first frame.
  TheftScene(int scene, const std::vector<Loot>& loot) {
    std::string items;
    for (const Loot& l : loot) items += (items.empty() ? "" : ", ") + LootJson(l);
    Load(scene, R"({"objects": [
      {"name": "GameLogic", "components": [{"type": "GameLogic", "Player": "Burglar",
        "prefabBar": "Bar", "LightObjects": "Additive_light", "HidenObjectText": "Canvas/Count",
        "GetItToTheCar": "Canvas/GetItToTheCar"}]},
      {"name": "AudioMixerObject", "components": [{"type": "AudioSource"},
        {"type": "AudioPlay", "main": "AudioMixerObject"}]},
      {"name": "Burglar", "transform": {"position": [0, 0, -10]}, "children": [
        {"name": "Model", "tag": "Player", "components": [
          {"type": "CharacterMover", "radius": 0.3, "height": 2, "center": [0, 1, 0]},
          {"type": "AnimationController", "controller": )" +
                    BoolController({"voryet", "stay"}) + R"(}],
         "children": [{"name": "UO_parent", "transform": {"position": [0, 1.5, -0.5]}}]}]},
      {"name": "Bar", "transform": {"position": [0, 50, 0]}, "components": [
        {"type": "AnimationController", "controller": {"parameters": [
          {"name": "speed", "type": "float", "default": 1}], "states": [{"name": "fill"}]}}],
       "children": [{"name": "Fill", "components": [{"type": "Trail", "time": 5}]}]},
      {"name": "Additive_light", "transform": {"position": [0, 60, 0]}},
      {"name": "Burst", "transform": {"position": [0, 70, 0]},
       "components": [{"type": "ParticleEffect"}]},
      {"name": "Canvas", "children": [{"name": "Count", "components": [{"type": "Text"}]},
        {"name": "GetItToTheCar", "active": false}]},
      {"name": "Holder", "children": [{"name": "arrow"}]},
      {"name": "HiddenObject", "components": [{"type": "HiddenObjectAdd", "part": "Burst"}],
       "children": [)" +
                    items + R"(]}
    ]})");
    Frames(1);
  }

  game::core::GameLogic& logic() const { return Get<game::core::GameLogic>("GameLogic"); }
  game::theft::HiddenObjectAdd& list() const {
    return Get<game::theft::HiddenObjectAdd>("HiddenObject");
  }
  // The loot item by name, active or not.
  engine::SceneObject& item(const std::string& name) const {
    for (auto& entry : list().HiddenObjects)
      if (entry && entry->name() == name) return *entry;
    throw std::runtime_error("no loot " + name);
  }
  game::theft::ObjectLogic* steal(const std::string& name) const {
    return item(name).GetComponent<game::theft::ObjectLogic>();
  }
  // Places the burglar's feet at (x, 0, z); the next physics step sees the move.
  void Put(float x, float z = 0.0f) {
    Find("Burglar").transform().SetPosition(glm::vec3(x, 0.0f, z));
  }
  void Away() { Put(-30.0f, -30.0f); }
  engine::SceneObject& Model() const { return Find("Burglar/Model"); }
};

}  // namespace test
