#pragma once
// AnimationController: named bool / float / int / trigger parameters and the states they drive,
// from a controller asset (see animation_controller_asset.h).
//
//   anim->SetBool("stay", true);
//   anim->SetFloat("Blend", 0.4f);
//   anim->currentState();   // "idle"
//
// Transitions are checked once per frame in the animation phase, at most one per frame.
// Setting or reading a parameter the controller does not have changes nothing and warns once
// per name on the engine's diagnostics.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/animation_controller_asset.h"
#include "engine/scene/scene_object.h"

namespace engine {

class AnimationController final : public Component {
 public:
  static void Reflect(TypeBuilder<AnimationController>& t);

  // Replaces the controller asset; parameters take their defaults, the default state is entered.
  void SetController(std::shared_ptr<const AnimationControllerAsset> asset);
  const AnimationControllerAsset* controller() const { return asset_.asset.get(); }

  void SetBool(std::string_view name, bool value);
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int32_t value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetBool(std::string_view name) const;  // also a trigger's set state
  float GetFloat(std::string_view name) const;
  int32_t GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // The state now playing; "" without a controller.
  const std::string& currentState() const;
  bool IsInState(std::string_view name) const { return currentState() == name; }
  const std::string& currentClip() const;               // the state's motion, "" for none
  float stateTime() const { return stateTime_; }        // [Units: s] of state time (speed applied)
  float normalizedTime() const;                         // state time / state length
  int transitionCount() const { return transitions_; }  // state changes since the asset was set

  // What the window shows (engine/model/model_pose.h): the current state, and for the
  // transition's duration the state before it fading out. Reading these changes nothing.
  int stateIndex() const;                                  // into controller()->states, -1 for none
  int fadingState() const { return fadeFrom_; }            // -1 when no cross-fade is under way
  float fadingStateTime() const { return fadeFromTime_; }  // [Units: s] its state time
  // [Limit: 0..1] the current state's share of the picture (1 without a cross-fade).
  float fadeWeight() const;

  // Advances state time by `dt` game seconds and takes at most one transition. Called by the
  // animation subsystem; tests may call it directly.
  void Update(float dt);

 protected:
  void OnCreate() override;
  // Activated again (after its object was switched off), it starts over from its default state
  // with the parameters as they were: a progress bar shown for a second time fills from empty.
  void OnEnable() override;

 private:
  struct Value {
    float f = 0.0f;
    int32_t i = 0;
    bool b = false;
  };
  int Lookup(std::string_view name, AnimatorParameterType wanted, const char* op) const;
  bool Holds(const AnimatorCondition& c) const;
  bool Ready(const AnimatorTransition& t) const;
  void Take(const AnimatorTransition& t);
  void EnsureValues() const;
  void ResetValues() const;

  ControllerAssetRef asset_;  // field "controller"
  // Made lazily from the asset (also for reads on a never-activated object).
  mutable std::vector<Value> values_;
  mutable int state_ = -1;
  mutable float stateTime_ = 0.0f;
  int transitions_ = 0;
  mutable int fadeFrom_ = -1;
  float fadeFromTime_ = 0.0f;
  float fadeElapsed_ = 0.0f;
  float fadeDuration_ = 0.0f;
  mutable std::unordered_set<std::string> warned_;
};

}  // namespace engine
