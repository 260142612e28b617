/*
 * Collects the animation's clip names at start, then plays the first or second of them on
 * alternate ShowSettings calls.
 */
#include "game/core/settings_button.h"

#include "engine/anim/clip_animation.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/scene/scene_object.h"

namespace game::core {

void SettingsButton::Reflect(engine::TypeBuilder<SettingsButton>& t) {
  t.Field("animlist", &SettingsButton::animlist)
      .Field("show", &SettingsButton::show)
      .Operation("ShowSettings", &SettingsButton::ShowSettings);
}

void SettingsButton::OnStart() {
  // Names are appended, so any entries already in the list would keep the first places.
  if (auto* animation = object().GetComponent<engine::ClipAnimation>())
    for (std::string& name : animation->clipNames()) animlist.push_back(std::move(name));
}

void SettingsButton::ShowSettings() {
  engine().log().Write("Show settings");
  // Slide in with the first clip, out with the second; a missing clip plays nothing.
  const std::size_t clip = show ? 1 : 0;
  if (clip < animlist.size())
    if (auto* animation = object().GetComponent<engine::ClipAnimation>())
      animation->Play(animlist[clip]);
  // Flips even when no clip was played, so the next call picks the other index regardless.
  show = !show;
}

}  // namespace game::core
