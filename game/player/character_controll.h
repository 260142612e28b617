#pragma once
// A behaviour the level scenes carry on the burglar; it does nothing.
#include "engine/scene/behaviour.h"

namespace game::player {

class CharacterControll : public engine::Behaviour {};

}  // namespace game::player
