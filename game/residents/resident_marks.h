#pragma once
// What a player sees of a resident's mind, drawn over and under him; it changes nothing the
// rules read. Under him, his sight cone ("SightCone", a fan of radius 1 and half-angle
// `coneModelAngle` on the floor) is scaled to his ResidentSight's real reach and angle, calm
// while he patrols and warning-coloured while he chases. Over his head, "MarkSeen" (a "!") pops
// up for `seenMarkTime` when he catches sight of the burglar or starts a chase, and "MarkLured"
// (a "?") shows while a distraction device is drawing him to it. The children are found by name
// before the first frame; any that is missing is simply not shown.
#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/cached_component.h"

namespace engine {
class SceneObject;
}

namespace game::residents {

class NpcController;
class ResidentSight;

class ResidentMarks : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> cone;            // "SightCone"
  engine::Ref<engine::SceneObject> seenMark;        // "MarkSeen"
  engine::Ref<engine::SceneObject> luredMark;       // "MarkLured"
  float coneModelAngle = 50.0f;                     // [Units: degrees] half-angle of the cone model
  glm::vec4 calmColor{1.0f, 0.92f, 0.5f, 0.3f};     // rgba of the cone while patrolling
  glm::vec4 chaseColor{1.0f, 0.25f, 0.12f, 0.38f};  // rgba of the cone while chasing
  float seenMarkTime = 1.0f;                        // [Units: s] how long the "!" stays up

  static void Reflect(engine::TypeBuilder<ResidentMarks>& t);

 protected:
  void OnStart() override;
  void OnAfterFrame() override;

 private:
  void ShowCone(bool chasing);
  void ShowSeen(float dt);

  engine::CachedComponent<NpcController> npc_;
  engine::CachedComponent<ResidentSight> sight_;
  bool wasSeen_ = false;
  bool wasChasing_ = false;
  int coneState_ = -1;      // -1 not drawn yet, 0 calm, 1 chasing
  float seenLeft_ = 0.0f;   // [Units: s] of the "!" still to show
  float seenShown_ = 0.0f;  // [Units: s] since the "!" popped up
};

// The size of a mark that pops up: it grows past full size, settles, and shrinks away during
// its last moments. `shown` and `left` are the seconds since it popped up and until it goes.
float MarkPopScale(float shown, float left);

}  // namespace game::residents
