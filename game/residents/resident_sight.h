#pragma once
// A resident's eyes: each physics step it looks for the burglar inside a view cone in front of
// the resident (up to `viewDistance`, within `viewAngle` of its facing on the ground plane) with a
// clear line of sight (a ray from eye to eye against the solid colliders on `sightLayers`). When
// the burglar comes into sight (unseen at the previous look, seen now) while the resident is not
// chasing, it starts the chase with NpcController.RunAfterPlayer. A burglar hidden in the getaway
// car (inactive) is never seen.
//
// The default reach stays inside the 7-unit distance at which a resident gives up a chase, so a
// chase never starts where it would end in the same frame.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/cached_component.h"

namespace engine {
class SceneObject;
}

namespace game::residents {

class NpcController;

class ResidentSight : public engine::Behaviour {
 public:
  float viewDistance = 6.0f;  // [Units: units] [Limit: >= 0] reach of sight
  float viewAngle = 55.0f;    // [Units: degrees] [Limit: 0..180] half-angle of the view cone
  float eyeHeight = 1.5f;     // [Units: units] above the feet, for the resident and the burglar
  // Layers whose solid colliders block the view (bits); all but the ignore-ray-cast layer.
  int32_t sightLayers = static_cast<int32_t>(engine::kDefaultRaycastLayers);
  bool seen = false;  // the burglar was in sight at the latest look

  // Whether the burglar is in sight now.
  bool CanSee() const;

  // How a point is looked for: in the view cone as the resident faces now, or all round (where
  // a resident who turned could see it).
  enum class Facing : uint8_t { Ahead, AllRound };
  // Whether a burglar standing at `point` (his feet) would be in sight now: the look of CanSee
  // with the cone grown by `margin` [Units: units] at the end of its reach (the reach longer by
  // `margin`, the half-angle wider by the angle `margin` takes up there), looking past the
  // burglar's colliders wherever he stands. A query for planning; it changes nothing.
  bool Sees(glm::vec3 point, float margin, Facing facing = Facing::Ahead) const;

  static void Reflect(engine::TypeBuilder<ResidentSight>& t);

 protected:
  void OnPhysicsStep() override;

 private:
  engine::SceneObject* Burglar() const;

  mutable engine::CachedComponent<NpcController> npc_;
  // The hits of the latest look, kept for their room: a look every step allocates nothing.
  mutable std::vector<engine::RaycastHit> hits_;
};

}  // namespace game::residents
