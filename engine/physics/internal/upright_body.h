#pragma once
// The plain forms of an upright (Y axis) capsule and of a body of the simple kinds that the
// exact capsule queries work on (upright_capsule.h). Internal to the collision world.
#include <glm/glm.hpp>

namespace engine::physics {

struct UprightCapsule {
  glm::vec3 centre{0.0f};
  float radius = 0.5f;       // [Limit: > 0]
  float halfSegment = 0.0f;  // half the length of the core segment (0: a sphere)
};

// A body of the simple kinds in a frame where it is axis-aligned and an upright capsule's core
// runs along axis `k`: the box `core` rounded by `radius` (a sphere or a capsule has no box).
struct UprightBody {
  glm::mat3 toWorld{1.0f};
  glm::vec3 origin{0.0f};
  glm::vec3 core{0.0f};
  float radius = 0.0f;
  int k = 1;
  bool turned = false;  // toWorld is not the identity
};

}  // namespace engine::physics
