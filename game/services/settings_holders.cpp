// Key fields of the settings holders come from the installation's settings when set there.
#include "game/services/my_flurry.h"
#include "game/services/my_iron_source.h"
#include "game/services/my_super_sonic.h"
#include "game/services/my_tenjin.h"
#include "game/services/service_key.h"

namespace Quillmoor::Scripts::Settings {

// Each setting name is a literal made of the class name, a dot and the field name. Renaming a
// field in C++ does not change it, so the literal must stay as installations already have it.
void MyFlurry::OnCreate() {
  ApplyServiceKey(engine(), "MyFlurry.flurryAndroidApiKey", flurryAndroidApiKey);
  ApplyServiceKey(engine(), "MyFlurry.flurryIosApiKey", flurryIosApiKey);
}

void MyTenjin::OnCreate() {
  ApplyServiceKey(engine(), "MyTenjin.publisherKey", publisherKey);
}

// The two platforms have separate entries, so each key can be set without the other.
void MyIronSource::OnCreate() {
  ApplyServiceKey(engine(), "MyIronSource._appKeyIOS", _appKeyIOS);
  ApplyServiceKey(engine(), "MyIronSource._appKeyGooglePlay", _appKeyGooglePlay);
}

void MySuperSonic::OnCreate() {
  ApplyServiceKey(engine(), "MySuperSonic._apiKeyIOS", _apiKeyIOS);
  ApplyServiceKey(engine(), "MySuperSonic._apiKeyGooglePlay", _apiKeyGooglePlay);
}

}  // namespace Quillmoor::Scripts::Settings
