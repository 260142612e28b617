/*
 * Exposes one operation by name and holds no fields.
 */
#pragma once
// Quality settings; ApplySettings does nothing.
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyQualitySettings : public engine::Behaviour {
 public:
  // The empty body keeps the operation callable by name without changing anything.
  void ApplySettings() {}

  static void Reflect(engine::TypeBuilder<MyQualitySettings>& t) {
    t.Operation("ApplySettings", &MyQualitySettings::ApplySettings);
  }
};

}  // namespace Quillmoor::Scripts::Settings
