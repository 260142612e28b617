#pragma once
// Settings of a product-analytics service; no run-time effect. Its API keys are installation
// settings (see service_key.h).
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyFlurry : public engine::Behaviour {
 public:
  std::string flurryAndroidApiKey;
  std::string flurryIosApiKey;

  static void Reflect(engine::TypeBuilder<MyFlurry>& t) {
    t.Field("flurryAndroidApiKey", &MyFlurry::flurryAndroidApiKey)
        .Field("flurryIosApiKey", &MyFlurry::flurryIosApiKey);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Settings
