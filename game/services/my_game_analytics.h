#pragma once
// Placeholder of the engine analytics service's settings; no fields, no run-time effect.
#include "engine/scene/behaviour.h"

namespace Quillmoor::Scripts::Settings {

class MyGameAnalytics : public engine::Behaviour {};

}  // namespace Quillmoor::Scripts::Settings
