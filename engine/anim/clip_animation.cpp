/*
 * Plays one clip at a time on an object and the transforms below it. Play only records the clip
 * and resets the clock; the next Update advances time, writes the pose through Apply and calls the
 * events passed through FireEvents. Events and activation hooks can call back into this component,
 * so Play and Stop bump generation_, and a running Update compares it to notice that its playback
 * was replaced.
 */
#include "engine/anim/clip_animation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory_resource>

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace engine {

namespace {
// Accessors return names by reference, so "no clip" needs a string that outlives the call.
const std::string kNone;

// Gathers what several curves write to one transform; the flags tell which parts have a curve.
struct PoseEdit {
  Transform* target = nullptr;
  glm::vec3 position{0.0f}, euler{0.0f}, scale{1.0f};
  bool position_ = false, euler_ = false, scale_ = false;
};
}  // namespace

void ClipAnimation::Reflect(TypeBuilder<ClipAnimation>& t) {
  t.Field("clips", &ClipAnimation::clips_)
      .Field("defaultClip", &ClipAnimation::defaultClip_)
      .Field("playAutomatically", &ClipAnimation::playAutomatically)
      .Operation("Play", &ClipAnimation::PlayDefaultOp)
      .Operation("PlayClip", &ClipAnimation::PlayClipOp)
      .Operation("Stop", &ClipAnimation::Stop);
}

// Only warns: a clip with a missing path or operation stays in the list and can still be played.
void ClipAnimation::OnCreate() {
  std::string where = object().path();
  if (!defaultClip_.empty() && Find(defaultClip_) < 0)
    engine().diagnostics().Warn(fmt::format(
        "ClipAnimation on '{}': default clip '{}' is not one of its clips", where, defaultClip_));
  for (const AnimationClip& clip : clips_) {
    for (const ClipCurve& c : clip.curves)
      if (!c.path.empty() && !transform().Find(c.path))
        engine().diagnostics().Warn(
            fmt::format("ClipAnimation on '{}': clip '{}' animates '{}', which is not below it",
                        where, clip.name, c.path));
    for (const AnimationEvent& e : clip.events) {
      if (!e.ownObject) continue;
      bool found = false;
      for (const auto& c : object().components()) {
        const TypeInfo* info = engine().types().Of(*c);
        if (info && info->FindOperation(e.binding.operation)) found = true;
      }
      if (!found)
        engine().diagnostics().Warn(
            fmt::format("ClipAnimation on '{}': clip '{}' has an event calling '{}', which no "
                        "component of the object offers",
                        where, clip.name, e.binding.operation));
    }
  }
}

void ClipAnimation::OnEnable() {
  // Enabling again restarts the clip from 0. The empty check avoids the warning Play() gives
  // without clips.
  if (playAutomatically && !clips_.empty()) Play();
}

int ClipAnimation::Find(std::string_view clipName) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == clipName) return static_cast<int>(i);
  return -1;
}

const std::string& ClipAnimation::defaultClip() const {
  // An unknown default name falls back to the first clip, so Play() still finds something.
  if (!defaultClip_.empty() && Find(defaultClip_) >= 0) return defaultClip_;
  return clips_.empty() ? kNone : clips_.front().name;
}

bool ClipAnimation::Play() {
  if (clips_.empty()) {
    engine().diagnostics().Warn(
        fmt::format("ClipAnimation on '{}': Play() without any clip", object().path()));
    return false;
  }
  return Play(defaultClip());
}

bool ClipAnimation::Play(std::string_view clipName) {
  int index = Find(clipName);
  if (index < 0) {
    std::string names;
    for (const AnimationClip& c : clips_) names += (names.empty() ? "" : ", ") + c.name;
    engine().diagnostics().Warn(fmt::format("ClipAnimation on '{}': no clip '{}' (clips: {})",
                                            object().path(), clipName,
                                            names.empty() ? "none" : names));
    return false;
  }
  playing_ = index;
  time_ = 0.0f;
  // Makes the first Update include events at exactly time 0, which its window would otherwise
  // leave out.
  fresh_ = true;
  ++generation_;
  return true;
}

// The object keeps the pose last applied; nothing is reset to the first frame.
void ClipAnimation::Stop() {
  playing_ = -1;
  time_ = 0.0f;
  fresh_ = false;
  ++generation_;
}

bool ClipAnimation::IsPlaying(std::string_view clipName) const {
  return playing_ >= 0 && clips_[playing_].name == clipName;
}

const std::string& ClipAnimation::playingClip() const {
  return playing_ >= 0 ? clips_[playing_].name : kNone;
}

std::vector<std::string> ClipAnimation::clipNames() const {
  std::vector<std::string> names;
  for (const AnimationClip& c : clips_) names.push_back(c.name);
  return names;
}

const AnimationClip* ClipAnimation::GetClip(std::string_view clipName) const {
  int i = Find(clipName);
  return i >= 0 ? &clips_[i] : nullptr;
}

void ClipAnimation::AddClip(AnimationClip clip) {
  // A copy, because playingClip() refers into clips_, which the change below may overwrite or
  // move. The index is then looked up again by name, and time_ carries on.
  std::string playingName = playingClip();
  int i = Find(clip.name);
  if (i >= 0)
    clips_[i] = std::move(clip);
  else
    clips_.push_back(std::move(clip));
  if (!playingName.empty()) playing_ = Find(playingName);
}

void ClipAnimation::Apply(const AnimationClip& clip, float t) {
  // At most one edit per curve, on the stack for clips of ordinary size. (Not a member: turning
  // an object on or off from here runs hooks that may play this animation again.)
  std::array<std::byte, 32 * sizeof(PoseEdit)> stack;
  std::pmr::monotonic_buffer_resource arena(stack.data(), stack.size());
  std::pmr::vector<PoseEdit> edits(&arena);
  // Reserved in one go because a monotonic arena does not reuse the blocks a growing vector leaves
  // behind. Clips too big for the stack buffer fall through to the heap.
  edits.reserve(clip.curves.size());
  for (const ClipCurve& c : clip.curves) {
    Transform* target = c.path.empty() ? &transform() : transform().Find(c.path);
    if (!target) continue;
    float value = c.curve.Evaluate(t);
    if (c.property == ClipProperty::Active) {
      // Takes effect at once, in curve order, while pose edits wait until all curves are read. A
      // straight ramp from 0 at 0 s to 1 at 1 s switches the object on at 0.5 s.
      target->object().SetActive(value >= 0.5f);
      continue;
    }
    auto it = std::find_if(edits.begin(), edits.end(),
                           [&](const PoseEdit& e) { return e.target == target; });
    if (it == edits.end()) {
      // Starting from the current pose keeps axes without a curve: a clip with only PositionY
      // writes x and z back unchanged.
      edits.push_back(PoseEdit{target, target->localPosition(), target->localEulerAngles(),
                               target->localScale()});
      it = edits.end() - 1;
    }
    switch (c.property) {
      case ClipProperty::PositionX:
        it->position.x = value;
        it->position_ = true;
        break;
      case ClipProperty::PositionY:
        it->position.y = value;
        it->position_ = true;
        break;
      case ClipProperty::PositionZ:
        it->position.z = value;
        it->position_ = true;
        break;
      case ClipProperty::EulerX:
        it->euler.x = value;
        it->euler_ = true;
        break;
      case ClipProperty::EulerY:
        it->euler.y = value;
        it->euler_ = true;
        break;
      case ClipProperty::EulerZ:
        it->euler.z = value;
        it->euler_ = true;
        break;
      case ClipProperty::ScaleX:
        it->scale.x = value;
        it->scale_ = true;
        break;
      case ClipProperty::ScaleY:
        it->scale.y = value;
        it->scale_ = true;
        break;
      case ClipProperty::ScaleZ:
        it->scale.z = value;
        it->scale_ = true;
        break;
      case ClipProperty::Active:
        break;
    }
  }
  // Each part is set once with all its axes, and parts without a curve are not touched.
  for (const PoseEdit& e : edits) {
    if (e.position_) e.target->SetLocalPosition(e.position);
    if (e.euler_) e.target->SetLocalEulerAngles(e.euler);
    if (e.scale_) e.target->SetLocalScale(e.scale);
  }
}

// Returns false when an event restarted or stopped playback or destroyed the component; the caller
// must then leave the playback state alone.
bool ClipAnimation::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
  uint64_t generation = generation_;
  // Copy: an event may change the clip list or restart this animation.
  std::vector<AnimationEvent> events = clip.events;
  for (const AnimationEvent& e : events) {
    // The window excludes its start, so an event on a frame boundary fires once: at 0.1 it belongs
    // to (0, 0.1] and not to (0.1, 0.2].
    bool inside = includeFrom ? (e.time >= from && e.time <= to) : (e.time > from && e.time <= to);
    if (!inside) continue;
    Binding b = e.binding;
    // The target is filled in on the copy, so the clip's own binding stays without one.
    if (e.ownObject) b.target = Ref<SceneObject>(&object());
    if (!b.Invoke())
      engine().diagnostics().Warn(
          fmt::format("ClipAnimation on '{}': event '{}' of clip '{}' found no target",
                      object().path(), e.binding.operation, clip.name));
    if (generation != generation_ || isDestroyed()) return false;
  }
  return true;
}

void ClipAnimation::Update(float dt) {
  if (playing_ < 0) return;
  uint64_t generation = generation_;
  float from = time_;
  bool includeFrom = fresh_;
  // Cleared before any event runs, so that a Play() called from one can set it again.
  fresh_ = false;
  // A negative dt counts as 0; playback does not run backwards.
  time_ += std::max(dt, 0.0f);
  const AnimationClip* clip = &clips_[playing_];
  float length = clip->length;

  // A zero length must not enter the loop below, since subtracting 0 would never end it.
  if (clip->wrap == ClipWrap::Loop && length > 0.0f) {
    // Fire the events of each pass crossed in this frame, then wrap.
    while (time_ >= length) {
      if (!FireEvents(*clip, from, length, includeFrom)) return;
      // With length 1, time 0.9 and dt 1.3, time_ is 2.2: events fire for (0.9, 1], then [0, 1],
      // and after wrapping to 0.2 for [0, 0.2]. The pose is applied only once, at 0.2.
      time_ -= length;
      from = 0.0f;
      includeFrom = true;
      // An event may have added a clip and moved the array, so the pointer is fetched again.
      clip = &clips_[playing_];
      if (generation != generation_) return;
    }
    Apply(*clip, time_);
    FireEvents(*clip, from, time_, includeFrom);
    return;
  }

  float t = std::min(time_, length);
  Apply(*clip, t);
  if (!FireEvents(*clip, from, t, includeFrom)) return;
  // FireEvents compares only from its own start, so this catches a Play or Stop made by a hook
  // during Apply, before the lines below overwrite the new state.
  if (generation != generation_) return;
  if (clip->wrap == ClipWrap::Once && time_ >= length) {
    // Ends after the final pose and events, leaving the object in that pose.
    playing_ = -1;
    time_ = 0.0f;
  } else if (clip->wrap == ClipWrap::Clamp) {
    // The clip still counts as playing and its end pose is applied each frame, but the window
    // (length, length] is empty, so no event repeats.
    time_ = std::min(time_, length);
  }
}

}  // namespace engine
