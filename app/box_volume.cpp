/*
 * Tests a point in the volume's local space, where the box is axis-aligned, by comparing its
 * distance from the centre with the half size on each axis.
 */
#include "app/box_volume.h"

#include "engine/physics/collider.h"

namespace burglar {

bool InsideBoxVolume(const engine::SceneObject& volume, glm::vec3 p, float margin, bool anyHeight) {
  const auto* box = volume.GetComponent<engine::BoxCollider>();
  if (!box) return false;
  const glm::vec3 d = glm::abs(volume.transform().InverseTransformPoint(p) - box->center);
  const glm::vec3 half = 0.5f * box->size + margin;
  return d.x <= half.x && (anyHeight || d.y <= half.y) && d.z <= half.z;
}

}  // namespace burglar
