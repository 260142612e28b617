#pragma once
// The inspector overlay over an offscreen picture (`burglar screenshot --inspector`).
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace burglar {

class OffscreenView;
class PhaseTimes;

// Draws the engine's current frame and the overlay over it into `view`, with the object named
// `select` selected (the burglar when empty). "" when drawn, else what went wrong (no such
// object, the overlay could not start).
std::string DrawInspectorPicture(OffscreenView& view, engine::Engine& engine,
                                 std::string_view select, const std::vector<std::string>& lines,
                                 const PhaseTimes* phases);

}  // namespace burglar
