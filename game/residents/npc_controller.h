#pragma once
// A resident of the house. It walks a patrol of waypoints on the navigation mesh, standing for
// `time[k]` seconds before the leg to waypoint k; it can be lured to a distraction object and sent
// back to its patrol; it chases the burglar when told to, screaming as it starts, and gives up a
// chase once the burglar is more than 7 units away, unless the guard dog started that chase.
//
// The resident's trigger collider tagged "bot" sits on a direct child of its scene object; every
// waypoint volume (StateDetection), distraction object and the burglar's catch volume reach this
// behaviour through that collider's parent.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_world.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class NavAgent;
class AnimationController;
}  // namespace engine

namespace game::residents {

class NpcController : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::SceneObject>> targetObjects;  // the patrol's waypoints
  // The waypoint of the leg under way, the distraction object it was sent to, or the burglar
  // once caught; cleared when a chase is given up.
  engine::Ref<engine::SceneObject> targetNow;
  std::vector<float> time;  // [Units: s] entry k: the wait before the leg to waypoint k
  int32_t StateNow = 0;     // index of the waypoint of the next leg
  engine::Ref<engine::NavAgent> npc;
  engine::Ref<engine::AnimationController> anim;
  int32_t positionStateNow = 0;           // offset added to the waypoint index of the next leg only
  bool walking = false;                   // the movement check last switched "walking" on
  float dist = 0.0f;                      // [Units: units] distance to the burglar, each frame
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // not read
  engine::RaycastHit hit;                 // not read
  float MaxDistance = 10.0f;              // [Units: units] not read
  int32_t layermask = 0;                  // not read
  engine::Ref<engine::SceneObject> Player;  // the burglar
  bool callDog = false;                     // the current chase was started by the dog
  bool run = false;                         // chasing the burglar

  // One leg: waits time[state], then walks to waypoint positionStateNow + state.
  engine::Sequence GoTo(int32_t state);
  void GoToNextPosition();  // starts GoTo(StateNow); legs already waiting go on
  void GoToStart();         // starts GoTo(0); legs already waiting go on
  void GoAway();            // gives up a chase and heads on with the patrol
  void RunAfterPlayer();
  void RunAfterPlayerCallDog();
  void RunToInteractiveObject(engine::Ref<engine::SceneObject> GoThisObject);
  void GoToDog(glm::vec3 pos);

  static void Reflect(engine::TypeBuilder<NpcController>& t);

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  void StartChase();
  void SetAnimation(bool stay, bool walkingOn, bool running);
};

}  // namespace game::residents
