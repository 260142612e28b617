/*
 * Passes maxSdkKey on creation to ApplyServiceKey, which overwrites it in place.
 */
#include "game/services/my_applovin.h"

#include "game/services/service_key.h"

namespace Quillmoor::Scripts::MyAds {

void MyApplovin::OnCreate() {
  Settings::ApplyServiceKey(engine(), "MyApplovin.maxSdkKey", maxSdkKey);
}

}  // namespace Quillmoor::Scripts::MyAds
