#pragma once
// The guard dog. It sleeps at its place; when the burglar comes into its trigger volume it runs
// up to him and barks ("gavkaet"), which sends every resident after him without the usual
// give-up distance. Then it heads home and sleeps, ready for the next alarm once it is home.
//
// The getaway car clears `run` on every dog when the burglar hides in it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/reflection.h"
#include "engine/scene/behaviour.h"

namespace engine {
class SceneObject;
class NavAgent;
class AnimationController;
class Collider;
}  // namespace engine

namespace game::residents {

class NpcController;

class NpcDog : public engine::Behaviour {
 public:
  engine::Ref<engine::NavAgent> agent;
  bool run = false;                              // alarm: the burglar entered the volume
  std::vector<engine::Ref<NpcController>> bots;  // every resident, gathered before frame 1
  glm::vec3 startPos{0.0f};                 // the dog's place, its position before its first frame
  bool first = false;                       // the residents have been called; on its way home
  float dist = 0.0f;                        // [Units: units] from startPos, each frame
  engine::Ref<engine::SceneObject> player;  // the burglar, from the collider that entered
  bool movedAway = false;                   // more than 3 units from its place since the last reset

  static void Reflect(engine::TypeBuilder<NpcDog>& t);

 protected:
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void SetAnimation(const char* name, bool value);
  engine::Ref<engine::AnimationController> anim_;
};

}  // namespace game::residents
