#pragma once
// An animation clip: keyframed local position, Euler rotation, scale and active flag of an object
// or of its named descendants, plus events that call a public operation at a given time.
//
// A clip is written inline in a scene file or in a clip file (content/anim/<name>.clip.json);
// the `clips` field of ClipAnimation takes either form, a file as its path from the content folder:
//   {"name": "door_open", "length": 1, "wrap": "once",      // "once" | "loop" | "clamp"
//    "curves": [{"path": "", "property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]]},
//               {"path": "Leaf/Handle", "property": "active", "keys": [[0, 1], [0.5, 0]]}],
//    "events": [{"time": 0.5, "operation": "Open", "argument": 1}]}
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, active (on while the
// value is 0.5 or more). `length` defaults to the last key or event time. An event without a
// "target" calls the operation on the animation's own object; with one it names an object path
// like any binding, and an operation that object does not have fails the load.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

enum class ClipWrap : uint8_t { Once, Loop, Clamp };  // Clamp holds the last pose and keeps playing

enum class ClipProperty : uint8_t {
  PositionX,
  PositionY,
  PositionZ,
  EulerX,
  EulerY,
  EulerZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  Active
};
// "localPosition.x" ... "active"; false for an unknown name.
bool ParseClipProperty(std::string_view name, ClipProperty& out);

struct ClipCurve {
  std::string path;  // descendant path from the animated object ("" = the object itself)
  ClipProperty property = ClipProperty::PositionX;
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0.0f;  // [Units: s] from the clip's start
  Binding binding;    // target left null = the animation's own object
  bool ownObject = true;
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;  // [Units: s]
  ClipWrap wrap = ClipWrap::Once;
  std::vector<ClipCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time
};

template <>
struct FieldCodec<AnimationClip> {
  static void Read(const FieldSource& s, AnimationClip& v, LoadContext& ctx);
  static void Remap(AnimationClip& v, const CloneMap& map) {
    for (auto& e : v.events) FieldCodec<Binding>::Remap(e.binding, map);
  }
};

}  // namespace engine
