/*
 * Settles the developer key in OnCreate, then hands it to the attribution client in OnStart unless
 * remoteConfig is set.
 */
#include "game/services/my_apps_flyer.h"

#include "engine/core/engine.h"
#include "game/services/service_key.h"

namespace Quillmoor::Scripts::Settings {

void MyAppsFlyer::OnCreate() {
  ApplyServiceKey(engine(), "MyAppsFlyer.devKey", devKey);
}

void MyAppsFlyer::OnStart() {
  if (!remoteConfig) Init();
}

void MyAppsFlyer::Init() {
  engine::AttributionClient* client = engine().services().attribution;
  // Without an attribution client nothing is started and nothing is logged.
  if (!client) return;
  client->SetDeveloperKey(devKey);
  client->SetDebugMode(isDebug);
  client->Initialize(devKey, kCallbackObjectName);
}

}  // namespace Quillmoor::Scripts::Settings
