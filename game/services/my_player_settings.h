/*
 * Exposes five text settings through Reflect, each under its own field name.
 */
#pragma once
// Player-facing build settings; no run-time effect. icon and logo are resource paths.
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyPlayerSettings : public engine::Behaviour {
 public:
  std::string icon;
  // This and bundleVersion start with default text, while the other three start empty.
  std::string gameName = "Test project";
  std::string bundleVersion = "0.0.1";
  std::string applicationIdentifier;
  std::string logo;

  // A field left out of this chain would not be exposed by name.
  static void Reflect(engine::TypeBuilder<MyPlayerSettings>& t) {
    t.Field("icon", &MyPlayerSettings::icon)
        .Field("gameName", &MyPlayerSettings::gameName)
        .Field("bundleVersion", &MyPlayerSettings::bundleVersion)
        .Field("applicationIdentifier", &MyPlayerSettings::applicationIdentifier)
        .Field("logo", &MyPlayerSettings::logo);
  }
};

}  // namespace Quillmoor::Scripts::Settings
