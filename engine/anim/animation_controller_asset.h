#pragma once
// A controller asset: the parameters and states that drive an AnimationController.
//
// Written as JSON, in content/anim/<name>.controller.json or inline in a scene file:
//   {
//     "parameters": [{"name": "Blend", "type": "float", "default": 0},
//                    {"name": "stay", "type": "bool", "default": true},
//                    {"name": "hit", "type": "trigger"}, {"name": "lives", "type": "int"}],
//     "defaultState": "idle",                       // the first state when left out
//     "states": [
//       {"name": "idle", "clip": "idle", "length": 1, "speed": 1, "speedParameter": "speed",
//        "loop": true,
//        "transitions": [{"to": "walk", "conditions": [{"parameter": "stay", "mode": "ifNot"}]},
//                        {"to": "done", "hasExitTime": true, "exitTime": 1}]}
//     ],
//     "anyState": [{"to": "fall", "conditions": [{"parameter": "hit", "mode": "if"}]}]
//   }
// Condition modes: "if" / "ifNot" (bool, trigger), "greater" / "less" (float, int, against
// "threshold"), "equals" / "notEqual" (int, float, against "threshold").
// A transition fires when all its conditions hold and, with "hasExitTime", once the state's
// normalized time has reached "exitTime". The triggers it tested are consumed. Its "duration"
// (seconds, default 0.15) is how long the window cross-fades from the old state's motion to the
// new one's; it changes nothing else.
//
// A state's motion is its "clip", or a blend of clips along a float parameter:
//   {"name": "walk", "length": 0.8,
//    "blend": {"parameter": "Blend", "motions": [{"clip": "burglar_walk", "threshold": 0.1},
//                                                {"clip": "burglar_run", "threshold": 1.0}]}}
// (thresholds increasing; between two the clips are mixed in proportion, outside them the
// nearest one plays). One pass of the state, `length` seconds at speed 1, plays each clip once
// from start to end, so a state as long as its clip plays the clip at its own pace. Clips come
// from the models below the controller's object (engine/model/model_pose.h).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
std::string_view ToString(AnimatorParameterType type);  // "float", "int", "bool", "trigger"

enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int32_t defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = -1;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int target = -1;  // index into states
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;             // [Units: normalized state time] with hasExitTime
  bool canTransitionToSelf = false;  // any-state transitions only
  float duration = 0.15f;            // [Units: s] [Limit: >= 0] cross-fade shown in the window
};

struct BlendMotion {
  std::string clip;
  float threshold = 0.0f;  // value of the blend parameter where this clip plays alone
};

struct AnimatorState {
  std::string name;
  std::string clip;         // motion the window shows; empty for none
  float length = 1.0f;      // [Units: s] [Limit: > 0] one pass of the motion at speed 1
  float speed = 1.0f;       // factor on game time
  int speedParameter = -1;  // float parameter multiplied into the speed, -1 for none
  bool loop = true;
  std::vector<BlendMotion> blend;  // instead of `clip` when not empty; thresholds increasing
  int blendParameter = -1;         // float parameter along which `blend` mixes
  std::vector<AnimatorTransition> transitions;
};

class AnimationControllerAsset {
 public:
  std::string source;  // file it came from, or a label for inline assets
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  int defaultState = 0;

  int FindParameter(std::string_view name) const;  // -1 when absent
  int FindState(std::string_view name) const;      // -1 when absent
};

struct ControllerAssetResult {
  std::shared_ptr<const AnimationControllerAsset> asset;  // null on failure
  std::string error;  // "label: states[1].transitions[0]: unknown state 'run'"
  explicit operator bool() const { return asset != nullptr; }
};

// Parses a controller from JSON text or a file.
ControllerAssetResult ParseControllerAssetText(std::string_view text, const std::string& label);
ControllerAssetResult LoadControllerAsset(const std::filesystem::path& file,
                                          const std::string& label);

// The `controller` field of an AnimationController: a path relative to the content folder
// ("anim/burglar.controller.json") or an inline controller object. A file that is missing or
// malformed fails the scene load.
struct ControllerAssetRef {
  std::string path;  // empty for an inline controller
  std::shared_ptr<const AnimationControllerAsset> asset;
};

template <>
struct FieldCodec<ControllerAssetRef> {
  static void Read(const FieldSource& s, ControllerAssetRef& v, LoadContext& ctx);
  static void Remap(ControllerAssetRef&, const CloneMap&) {}
};

}  // namespace engine
