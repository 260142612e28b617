#pragma once
// Settings of an ad network; no run-time effect. The API keys are installation settings (see
// service_key.h).
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MySuperSonic : public engine::Behaviour {
 public:
  std::string _apiKeyIOS;
  std::string _apiKeyGooglePlay;

  static void Reflect(engine::TypeBuilder<MySuperSonic>& t) {
    t.Field("_apiKeyIOS", &MySuperSonic::_apiKeyIOS)
        .Field("_apiKeyGooglePlay", &MySuperSonic::_apiKeyGooglePlay);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Settings
