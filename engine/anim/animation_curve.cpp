/*
 * Keeps keyframes in time order and evaluates them as a spline, or as a step where a tangent is
 * infinite. Keys arrive through the constructor, AddKey or ReadCurveJson, and each way leaves them
 * sorted, which the binary search in Evaluate relies on. Linear tangents depend on a key's
 * neighbours, so they are worked out only after sorting.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/internal/curve_json.h"
#include "engine/core/json_document.h"
#include "engine/core/json_field.h"

namespace engine {

namespace {

// Slope of the straight line from key a to key b; 0 for keys at the same time.
float Slope(const Keyframe& a, const Keyframe& b) {
  // Keys (0, 0) and (2, 10) give 10 / 2 = 5.
  float dt = b.time - a.time;
  return dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
}

void SortKeys(std::vector<Keyframe>& keys) {
  // Stable, so keys sharing a time keep their given order, which decides the values on either side
  // of a jump.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Linear tangents for the keys flagged in `linear` (same indices as `keys`, already sorted).
void Linearize(std::vector<Keyframe>& keys, const std::vector<bool>& linear) {
  // Slopes use only times and values, so tangents can be overwritten in place. The outer sides of
  // the first and last key have no neighbour and get 0.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!linear[i]) continue;
    keys[i].inTangent = i > 0 ? Slope(keys[i - 1], keys[i]) : 0.0f;
    keys[i].outTangent = i + 1 < keys.size() ? Slope(keys[i], keys[i + 1]) : 0.0f;
  }
}

float ReadNumber(const nlohmann::json& j) {
  if (!j.is_number()) json_read::Expected(j, "a number");
  const float out = j.get<float>();
  // A JSON number too large for a float ends up here as infinity, so a file cannot spell out an
  // infinite tangent.
  if (!std::isfinite(out)) throw JsonProblem{&j, "", "expected a finite number"};
  return out;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  SortKeys(keys_);
}

void AnimationCurve::AddKey(Keyframe key) {
  // The new key lands after existing ones with the same time. Neighbours' tangents are left alone,
  // so a linear curve needs MakeLinear again.
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  keys_.insert(at, key);
}

void AnimationCurve::MakeLinear() {
  Linearize(keys_, std::vector<bool>(keys_.size(), true));
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd,
                                      float valueEnd) {
  AnimationCurve c({{timeStart, valueStart, 0, 0}, {timeEnd, valueEnd, 0, 0}});
  c.MakeLinear();
  return c;
}

AnimationCurve AnimationCurve::Constant(float value) {
  return AnimationCurve({{0.0f, value, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // NaN must leave here: it compares false with every key, so the search below would return end().
  if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key strictly after `time`; the segment is [hi - 1, hi].
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  // Both exits above guarantee that hi is neither begin() nor end(). With keys at 0, 1, 1, 2 and
  // time 1, k0 is the second key at 1, so the later duplicate starts the segment.
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  // An infinite tangent holds the value until the next key (a step).
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  // Tangents are per second while s runs from 0 to 1, hence the factor dt. For (0, 0) to (2, 10)
  // with tangents 5, time 1 gives s = 0.5 and 0 + 1.25 + 5 - 1.25 = 5.
  float s = (time - k0.time) / dt;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

void ReadCurveJson(const nlohmann::json& value, AnimationCurve& out) {
  const nlohmann::json* root = &value;
  if (root->is_object() && root->contains("keys")) root = &(*root)["keys"];
  const nlohmann::json& j = *root;
  if (!j.is_array()) throw JsonProblem{&j, "", "expected an array of keys"};
  std::vector<Keyframe> keys;
  std::vector<bool> linear;
  for (const nlohmann::json& k : j) {
    Keyframe key;
    bool isLinear = false;
    if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
      key.time = ReadNumber(k[0]);
      key.value = ReadNumber(k[1]);
      if (k.size() == 4) {
        key.inTangent = ReadNumber(k[2]);
        key.outTangent = ReadNumber(k[3]);
      }
      isLinear = k.size() == 2;
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      key.time = ReadNumber(k["time"]);
      key.value = ReadNumber(k["value"]);
      // One tangent is enough to make the key non-linear; the one left out stays 0.
      const bool hasIn = k.contains("inTangent"), hasOut = k.contains("outTangent");
      if (hasIn) key.inTangent = ReadNumber(k["inTangent"]);
      if (hasOut) key.outTangent = ReadNumber(k["outTangent"]);
      isLinear = !hasIn && !hasOut;
    } else {
      throw JsonProblem{&k, "",
                        "expected [time, value], [time, value, inTangent, outTangent] or an "
                        "object with time and value"};
    }
    keys.push_back(key);
    linear.push_back(isLinear);
  }
  // Sort keys and their flags together.
  std::vector<std::size_t> order(keys.size());
  // Sorting indices keeps each flag with its key: times 2, 0, 1 give the order 1, 2, 0.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a].time < keys[b].time; });
  std::vector<Keyframe> sorted;
  std::vector<bool> sortedLinear;
  for (std::size_t i : order) {
    sorted.push_back(keys[i]);
    sortedLinear.push_back(linear[i]);
  }
  Linearize(sorted, sortedLinear);
  // Assigned last, so a problem thrown earlier leaves `out` untouched.
  out = AnimationCurve(std::move(sorted));
}

void FieldCodec<AnimationCurve>::Read(const FieldSource& s, AnimationCurve& v, LoadContext& ctx) {
  if (s.isNull()) return;
  try {
    ReadCurveJson(JsonOf(s), v);
  } catch (const JsonProblem& p) {
    ctx.ErrorAt(FieldSource(p.value), p.key, p.message);
  }
}

}  // namespace engine
