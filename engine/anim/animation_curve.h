#pragma once
// A curve of keyframes (time, value, in and out tangents), evaluated as a cubic Hermite spline
// between neighbouring keys and held at the first and last value outside the keyed range.
//
// In files a curve is an array of keys (or {"keys": [...]}), each key one of
//   [time, value]                       tangents follow the straight lines to the neighbours
//   [time, value, inTangent, outTangent]
//   {"time": t, "value": v, "inTangent": a, "outTangent": b}
#include <string>
#include <vector>

#include "engine/scene/scene_object.h"  // reflection.h needs SceneObject complete

namespace engine {

struct Keyframe {
  float time = 0.0f;  // [Units: s]
  float value = 0.0f;
  float inTangent = 0.0f;   // slope (value per second) arriving at the key
  float outTangent = 0.0f;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted by time on the way in

  // Value at `time`; 0 for a curve without keys.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  void AddKey(Keyframe key);  // keeps the keys sorted by time
  // Sets every key's tangents to the slopes of the straight lines to its neighbours.
  void MakeLinear();
  float startTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float value);

 private:
  std::vector<Keyframe> keys_;
};

template <>
struct FieldCodec<AnimationCurve> {
  static void Read(const FieldSource& s, AnimationCurve& v, LoadContext& ctx);
  static void Remap(AnimationCurve&, const CloneMap&) {}
};

}  // namespace engine
