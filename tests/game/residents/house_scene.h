#pragma once
// Scene text for the resident tests: a 40 x 40 floor (the navigation mesh), three waypoint
// volumes with StateDetection, a resident with its "bot" child collider, and the burglar.
#include <string>

#include "tests/support/house_world.h"

namespace test {

inline std::string FloorJson() {
  return R"({"name": "Floor", "static": true, "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]})";
}

// The standing effects player, so that plays reach the audio output.
inline std::string SoundPlayerJson() {
  return R"({"name": "AudioMixerObject", "components": [{"type": "AudioSource"},
             {"type": "AudioPlay", "main": "AudioMixerObject"}]})";
}

inline std::string WaypointJson(const std::string& name, float x, float z) {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         ", 0, " + std::to_string(z) + R"(]}, "components": [
             {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]},
             {"type": "StateDetection"}]})";
}

// `npcFields` are extra NpcController fields, as JSON members (with a leading comma).
inline std::string ResidentJson(const std::string& name, float x, float z, float speed,
                                const std::string& npcFields) {
  return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         ", 0, " + std::to_string(z) + R"(]}, "components": [
      {"type": "NavAgent", "speed": )" +
         std::to_string(speed) +
         R"(, "acceleration": 40, "radius": 0.3},
      {"type": "AnimationController", "controller": )" +
         BoolController({"stay", "walking", "run"}) + R"(},
      {"type": "NpcController", "Player": "Burglar")" +
         npcFields + R"(}],
      "children": [{"name": "Bot", "tag": "bot", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.3}]}]})";
}

inline std::string BurglarJson(float x, float z) {
  return R"({"name": "Burglar", "transform": {"position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(]}, "children": [{"name": "Model", "tag": "Player",
           "components": [{"type": "CharacterMover", "radius": 0.3, "center": [0, 1, 0]}]}]})";
}

}  // namespace test
