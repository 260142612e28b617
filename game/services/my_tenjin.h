#pragma once
// Settings of an attribution service; no run-time effect. The publisher key (32 upper-case letters
// and digits) is an installation setting (see service_key.h).
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyTenjin : public engine::Behaviour {
 public:
  std::string publisherKey;

  static void Reflect(engine::TypeBuilder<MyTenjin>& t) {
    t.Field("publisherKey", &MyTenjin::publisherKey);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Settings
