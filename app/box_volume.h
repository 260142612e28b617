#pragma once
// Whether a world point lies within the box collider of a scene object: the content checks ask
// it of waypoint and car volumes, the bot of the car's door.
#include <glm/glm.hpp>

#include "engine/scene/scene_object.h"

namespace burglar {

// True when world point `p` lies inside the box collider of `volume` (its transform applied),
// grown on every side by `margin` (in the object's own units); seen from above only, when
// `anyHeight`. False when the object has no box collider.
bool InsideBoxVolume(const engine::SceneObject& volume, glm::vec3 p, float margin = 0.0f,
                     bool anyHeight = false);

}  // namespace burglar
