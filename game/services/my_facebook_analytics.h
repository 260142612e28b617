#pragma once
// Starts the social app-event service on creation and records an app activation.
#include "engine/scene/behaviour.h"

namespace Quillmoor::Scripts::Settings {

class MyFacebookAnalytics : public engine::Behaviour {
 protected:
  void OnCreate() override;

 private:
  void InitCallback();
};

}  // namespace Quillmoor::Scripts::Settings
