/*
 * Activates the app at once if the social client is already initialized; otherwise starts
 * initialization and leaves the activation to InitCallback.
 */
#include "game/services/my_facebook_analytics.h"

#include "engine/core/engine.h"

namespace Quillmoor::Scripts::Settings {

void MyFacebookAnalytics::OnCreate() {
  engine::SocialEventsClient* client = engine().services().social;
  if (!client) return;
  if (client->IsInitialized()) {
    client->ActivateApp();
    return;
  }
  // The client may complete later; by then this behaviour may be gone.
  client->Initialize([self = engine::Ref<MyFacebookAnalytics>(this)] {
    if (MyFacebookAnalytics* alive = self.get()) alive->InitCallback();
  });
}

void MyFacebookAnalytics::InitCallback() {
  engine::SocialEventsClient* client = engine().services().social;
  // Asks the client for its state, because the callback itself carries no result; a missing client
  // is logged as a failure too.
  if (client && client->IsInitialized()) {
    client->ActivateApp();
    engine().log().Write("Facebook SDK - Initialized");
  } else {
    engine().log().Write("Failed to Initialize the Facebook SDK");
  }
}

}  // namespace Quillmoor::Scripts::Settings
