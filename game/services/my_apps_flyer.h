#pragma once
// Starts the attribution service before the first frame, unless remote config takes over.
// The developer key is an installation setting (see service_key.h).
#include <string>

#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"

namespace Quillmoor::Scripts::Settings {

class MyAppsFlyer : public engine::Behaviour {
 public:
  // The scene object that receives the attribution client's callbacks.
  static constexpr const char* kCallbackObjectName = "AttributionCallbackReceiver";

  std::string devKey;
  std::string appIdIOs = "Number Only";
  bool isDebug = false;
  bool remoteConfig = false;

  static void Reflect(engine::TypeBuilder<MyAppsFlyer>& t) {
    t.Field("devKey", &MyAppsFlyer::devKey)
        .Field("appIdIOs", &MyAppsFlyer::appIdIOs)
        .Field("isDebug", &MyAppsFlyer::isDebug)
        .Field("remoteConfig", &MyAppsFlyer::remoteConfig);
  }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Init();
};

}  // namespace Quillmoor::Scripts::Settings
