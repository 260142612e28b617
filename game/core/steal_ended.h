#pragma once
// Event record, raised on the event bus when a steal completes (the item is taken): the level
// controller counts the item off and the joystick lets go of the drag the steal held.
namespace game::core {

struct StealEnded {};

}  // namespace game::core
