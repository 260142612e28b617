#pragma once
// Placeholder of the project quality settings; no fields, no run-time effect.
#include "engine/scene/behaviour.h"

namespace Quillmoor::Scripts::Settings {

class MyProjectQuality : public engine::Behaviour {};

}  // namespace Quillmoor::Scripts::Settings
