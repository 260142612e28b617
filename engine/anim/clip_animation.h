#pragma once
// ClipAnimation: a set of named clips played one at a time on an object (the legacy kind of
// animation: doors, the car, sliding panels).
//
//   anim->Play();             // the default clip (`defaultClip`, else the first)
//   anim->Play("new_car_goOn");
//   anim->IsPlaying("new_car_goOn");
//
// Playing a clip starts it from its beginning, also when it is already playing. Poses and events
// are applied in the frame's animation phase. A clip that does not loop stops after its last
// pose has been applied.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/scene/scene_object.h"

namespace engine {

class ClipAnimation : public Component {
 public:
  static void Reflect(TypeBuilder<ClipAnimation>& t);

  // Plays the default clip; false (with a warning) when there is none.
  bool Play();
  // Plays the named clip; an unknown name warns on the diagnostics, changes nothing, gives false.
  bool Play(std::string_view clipName);
  void Stop();

  bool isPlaying() const { return playing_ >= 0; }
  bool IsPlaying(std::string_view clipName) const;
  const std::string& playingClip() const;  // "" when stopped
  float time() const { return time_; }     // [Units: s] into the playing clip

  // Clip names in the animation's order.
  std::vector<std::string> clipNames() const;
  const std::vector<AnimationClip>& clips() const { return clips_; }
  const AnimationClip* GetClip(std::string_view clipName) const;
  int clipCount() const { return static_cast<int>(clips_.size()); }
  void AddClip(AnimationClip clip);  // replaces a clip of the same name
  const std::string& defaultClip() const;

  bool playAutomatically = false;  // play the default clip whenever enabled

  // Advances the playing clip by `dt` game seconds, applies its pose and fires the events passed.
  // Called by the animation subsystem.
  void Update(float dt);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  int Find(std::string_view clipName) const;
  void Apply(const AnimationClip& clip, float t);
  // False when an event stopped, restarted or destroyed this animation.
  bool FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
  void PlayDefaultOp() { Play(); }
  void PlayClipOp(std::string clipName) { Play(clipName); }

  std::vector<AnimationClip> clips_;
  std::string defaultClip_;
  int playing_ = -1;
  float time_ = 0.0f;
  bool fresh_ = false;       // started since the last update: events at time 0 fire too
  uint64_t generation_ = 0;  // moves on with every Play and Stop
};

}  // namespace engine
