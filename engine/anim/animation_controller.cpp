/*
 * Plays the state machine described by a shared, read-only controller asset. Each component keeps
 * its own parameter values, in the same order as the asset's parameters, and its current state as
 * an index into the asset's states, -1 for none. The named setters and getters find their slot
 * through Lookup, which also creates the values on first use, so they work before OnCreate. Update
 * moves the state time on, then tests transitions with Ready and switches through Take.
 */
#include "engine/anim/animation_controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace engine {

namespace {
// currentState and currentClip return references, so their empty answer has to be an object that
// outlives the call.
const std::string kNone;
}

void AnimationController::Reflect(TypeBuilder<AnimationController>& t) {
  t.Field("controller", &AnimationController::asset_);
}

void AnimationController::OnCreate() {
  // A state of 0 or more means the values already exist, perhaps because a setter ran before
  // creation. Setting the asset again would throw those values away.
  if (state_ < 0 && asset_.asset) SetController(asset_.asset);
}

void AnimationController::OnEnable() {
  const AnimationControllerAsset* a = asset_.asset.get();
  if (state_ < 0 || !a) return;  // no states to start over in
  state_ = a->defaultState >= 0 && a->defaultState < static_cast<int>(a->states.size())
               ? a->defaultState
               : 0;
  stateTime_ = 0.0f;
  // Drops a fade left over from before, so the default state shows alone at once.
  fadeFrom_ = -1;
}

void AnimationController::SetController(std::shared_ptr<const AnimationControllerAsset> asset) {
  asset_.asset = std::move(asset);
  // Cleared here and not in ResetValues, which is const and also serves reads; the counter is not
  // mutable.
  transitions_ = 0;
  fadeFrom_ = -1;
  ResetValues();
}

void AnimationController::EnsureValues() const {
  // Values are made when the asset is taken (at creation); an object that was never active
  // has none yet.
  if (asset_.asset && (values_.size() != asset_.asset->parameters.size() || state_ < 0))
    ResetValues();
}

void AnimationController::ResetValues() const {
  values_.clear();
  state_ = -1;
  stateTime_ = 0.0f;
  fadeFrom_ = -1;
  const AnimationControllerAsset* a = asset_.asset.get();
  if (!a) return;
  // One value per parameter in asset order, so a parameter index from the asset also indexes
  // values_. Of its three slots, a parameter uses the one for its type; a trigger uses b.
  for (const AnimatorParameter& p : a->parameters)
    values_.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
  // A default index outside the list falls back to the first state.
  if (!a->states.empty())
    state_ = a->defaultState >= 0 && a->defaultState < static_cast<int>(a->states.size())
                 ? a->defaultState
                 : 0;
}

int AnimationController::Lookup(std::string_view name, AnimatorParameterType wanted,
                                const char* op) const {
  const AnimationControllerAsset* a = asset_.asset.get();
  int index = a ? a->FindParameter(name) : -1;
  // Must come before an index is returned, since callers use it on values_ without a further
  // check.
  EnsureValues();
  AnimatorParameterType have = index >= 0 ? a->parameters[index].type : wanted;
  // A trigger may be used through the bool calls, but not the reverse: SetTrigger on a bool
  // parameter warns and changes nothing.
  bool fits = index >= 0 && (have == wanted || (wanted == AnimatorParameterType::Bool &&
                                                have == AnimatorParameterType::Trigger));
  if (fits) return index;
  // The key is the name and the wanted type. SetFloat and GetFloat on one unknown name share a
  // single warning, while GetBool on it warns once more.
  std::string key = fmt::format("{}:{}", name, static_cast<int>(wanted));
  if (warned_.insert(key).second) {
    std::string where = object().path();
    std::string what = index < 0 ? fmt::format("has no parameter '{}'", name)
                                 : fmt::format("parameter '{}' is a {}, not a {}", name,
                                               ToString(have), ToString(wanted));
    std::string message =
        fmt::format("AnimationController on '{}': {} {} ({})", where, op, name, what);
    engine().diagnostics().Warn(message);
  }
  return -1;
}

void AnimationController::SetBool(std::string_view name, bool value) {
  int i = Lookup(name, AnimatorParameterType::Bool, "SetBool");
  if (i >= 0) values_[i].b = value;
}

void AnimationController::SetFloat(std::string_view name, float value) {
  int i = Lookup(name, AnimatorParameterType::Float, "SetFloat");
  if (i >= 0) values_[i].f = value;
}

void AnimationController::SetInteger(std::string_view name, int32_t value) {
  int i = Lookup(name, AnimatorParameterType::Int, "SetInteger");
  if (i >= 0) values_[i].i = value;
}

void AnimationController::SetTrigger(std::string_view name) {
  int i = Lookup(name, AnimatorParameterType::Trigger, "SetTrigger");
  // Stays set across frames until a transition that tests it is taken or ResetTrigger clears it.
  if (i >= 0) values_[i].b = true;
}

void AnimationController::ResetTrigger(std::string_view name) {
  int i = Lookup(name, AnimatorParameterType::Trigger, "ResetTrigger");
  if (i >= 0) values_[i].b = false;
}

bool AnimationController::GetBool(std::string_view name) const {
  int i = Lookup(name, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && values_[i].b;
}

float AnimationController::GetFloat(std::string_view name) const {
  int i = Lookup(name, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? values_[i].f : 0.0f;
}

int32_t AnimationController::GetInteger(std::string_view name) const {
  int i = Lookup(name, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? values_[i].i : 0;
}

bool AnimationController::HasParameter(std::string_view name) const {
  return asset_.asset && asset_.asset->FindParameter(name) >= 0;
}

const std::string& AnimationController::currentState() const {
  EnsureValues();
  if (!asset_.asset || state_ < 0) return kNone;
  return asset_.asset->states[state_].name;
}

const std::string& AnimationController::currentClip() const {
  EnsureValues();
  if (!asset_.asset || state_ < 0) return kNone;
  return asset_.asset->states[state_].clip;
}

float AnimationController::normalizedTime() const {
  EnsureValues();
  if (!asset_.asset || state_ < 0) return 0.0f;
  // The time of a looping state is not wrapped, so this goes past 1: 5 s into a state of length 2
  // gives 2.5. An exit time of 1.5 therefore means halfway through the second pass.
  return stateTime_ / asset_.asset->states[state_].length;
}

int AnimationController::stateIndex() const {
  EnsureValues();
  return asset_.asset ? state_ : -1;
}

float AnimationController::fadeWeight() const {
  // The test is written so that a zero or NaN duration also gives full weight and is never divided
  // by. Otherwise 0.05 s into a 0.2 s fade gives 0.25.
  if (fadeFrom_ < 0 || !(fadeDuration_ > 0.0f)) return 1.0f;
  return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

bool AnimationController::Holds(const AnimatorCondition& c) const {
  const AnimatorParameter& p = asset_.asset->parameters[c.parameter];
  const Value& v = values_[c.parameter];
  // Integers are compared as floats, which is exact up to 16777216 in size. Flag modes ignore this
  // number.
  float number = p.type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case AnimatorConditionMode::If:
      return v.b;
    case AnimatorConditionMode::IfNot:
      return !v.b;
    case AnimatorConditionMode::Greater:
      return number > c.threshold;
    case AnimatorConditionMode::Less:
      return number < c.threshold;
    case AnimatorConditionMode::Equals:
      return number == c.threshold;
    case AnimatorConditionMode::NotEqual:
      return number != c.threshold;
  }
  return false;
}

bool AnimationController::Ready(const AnimatorTransition& t) const {
  // A transition with an exit time and no conditions becomes ready as soon as that time is
  // reached.
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  for (const AnimatorCondition& c : t.conditions)
    if (!Holds(c)) return false;
  return true;
}

void AnimationController::Take(const AnimatorTransition& t) {
  // Uses up only the triggers this transition tests; other set triggers wait for their own.
  for (const AnimatorCondition& c : t.conditions)
    if (asset_.asset->parameters[c.parameter].type == AnimatorParameterType::Trigger)
      values_[c.parameter].b = false;
  // The old state and its time must be saved before they are overwritten below. A fade already
  // under way is replaced, and a duration of 0 cuts straight to the new state.
  fadeFrom_ = t.duration > 0.0f && state_ >= 0 ? state_ : -1;
  fadeFromTime_ = stateTime_;
  fadeElapsed_ = 0.0f;
  fadeDuration_ = t.duration;
  state_ = t.target;
  stateTime_ = 0.0f;
  ++transitions_;
}

void AnimationController::Update(float dt) {
  const AnimationControllerAsset* a = asset_.asset.get();
  if (!a) return;
  EnsureValues();
  if (state_ < 0) return;
  if (fadeFrom_ >= 0 && fadeFrom_ < static_cast<int>(a->states.size())) {
    // The state fading out keeps moving for the window until the fade is over.
    const AnimatorState& old = a->states[fadeFrom_];
    float oldSpeed = old.speed * (old.speedParameter >= 0 ? values_[old.speedParameter].f : 1.0f);
    // An infinite or NaN step is skipped, because once added it would spoil the time for good.
    if (std::isfinite(dt * oldSpeed)) fadeFromTime_ += dt * oldSpeed;
    if (!old.loop && fadeFromTime_ > old.length) fadeFromTime_ = old.length;
    if (fadeFromTime_ < 0.0f) fadeFromTime_ = 0.0f;
    // The fade runs on plain dt, whatever the speed of either state.
    fadeElapsed_ += dt;
    if (!(fadeElapsed_ < fadeDuration_)) fadeFrom_ = -1;
  } else {
    fadeFrom_ = -1;
  }
  const AnimatorState& s = a->states[state_];
  float speed = s.speed;
  if (s.speedParameter >= 0) speed *= values_[s.speedParameter].f;
  // With dt 0.02, speed 1.5 and a speed parameter of 2, the state moves on by 0.06.
  float advance = dt * speed;
  if (std::isfinite(advance)) stateTime_ += advance;
  if (!s.loop && stateTime_ > s.length) stateTime_ = s.length;
  // A negative speed runs the state backwards, and it stops at its start.
  if (stateTime_ < 0.0f) stateTime_ = 0.0f;

  // These come before the state's own transitions, and the first ready one in file order wins. A
  // fade begun here starts at weight 0 and first moves in the next Update.
  for (const AnimatorTransition& t : a->anyStateTransitions) {
    if (t.target == state_ && !t.canTransitionToSelf) continue;
    if (Ready(t)) {
      Take(t);
      // Returning also matters because s still refers to the state just left, whose transitions
      // must no longer be tested.
      return;
    }
  }
  for (const AnimatorTransition& t : s.transitions) {
    if (Ready(t)) {
      Take(t);
      return;
    }
  }
}

}  // namespace engine
