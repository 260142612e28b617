#pragma once
// Settings of an ad network; no run-time effect. The app keys are installation settings (see
// service_key.h).
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyIronSource : public engine::Behaviour {
 public:
  std::string _appKeyIOS;
  std::string _appKeyGooglePlay;
  bool isDebug = true;

  static void Reflect(engine::TypeBuilder<MyIronSource>& t) {
    t.Field("_appKeyIOS", &MyIronSource::_appKeyIOS)
        .Field("_appKeyGooglePlay", &MyIronSource::_appKeyGooglePlay)
        .Field("isDebug", &MyIronSource::isDebug);
  }

 protected:
  void OnCreate() override;
};

}  // namespace Quillmoor::Scripts::Settings
