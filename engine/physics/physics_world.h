#pragma once
// The physics subsystem: the colliders of live scene objects in one collision world, the layer
// collision matrix, ray casts, and trigger and collision callbacks after each physics step.
//
//   engine::RegisterPhysicsTypes(types);        // BoxCollider, SphereCollider, ... for scenes
//   engine::PhysicsWorld& physics = engine::AddPhysics(engine);
//   physics.IgnoreLayerCollision(2, 2);         // lasts as long as the engine, across scenes
//   if (auto hit = physics.Raycast(origin, dir)) { ... hit->collider->object() ... }
//
// Each physics step: colliders that entered the world, moved (their transform or one above
// it), changed layer or were told of new fields (Collider::FieldsChanged) since the last step
// are brought up to date (transforms are the truth), overlaps are found and compared with the
// previous step, and then the callbacks run, exits first, each group in the creation order of
// the colliders involved:
//   - OnTriggerEnter / OnTriggerExit(other) for a pair in which at least one collider is a
//     trigger, on the behaviours of both objects, and of the object that carries the Rigidbody
//     when a collider sits below it;
//   - OnCollisionEnter when a character mover or a collider of a Rigidbody starts touching a
//     solid collider (Collision::normal points away from the other collider), once per contact.
// A collider disabled, or whose object is deactivated or destroyed, while overlapping ends its
// pairs silently (no exit, then or later); one enabled inside a volume gets an entry on the next
// step. Handlers may deactivate or destroy objects: each call first checks that both colliders
// and the behaviour are still live.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/subsystem.h"
#include "engine/math/primitive_mesh.h"

namespace engine {

class CharacterMover;
class Collider;
class Engine;
class SceneObject;
class TypeRegistry;

// Layer 2 is the layer that ray casts with the default mask pass over.
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = ~0u;
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

enum class QueryTriggers : uint8_t {
  UseGlobal,  // PhysicsWorld::queriesHitTriggers decides
  Ignore,
  Collide,
};

struct RaycastHit {
  Ref<Collider> collider;
  float distance = 0.0f;  // from the ray's origin [Units: world units]
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // of the surface hit, facing the ray
};

class PhysicsWorld final : public Subsystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Layer collision matrix (layers 0..31; every pair collides at first). Ignored pairs never
  // meet in triggers, contacts or character moves. A layer outside 0..31 is reported and ignored.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  uint32_t LayerCollisionMask(int layer) const;  // the layers `layer` meets, as bits

  // Whether ray casts with QueryTriggers::UseGlobal hit triggers.
  bool queriesHitTriggers = true;

  // The nearest collider along the ray within maxDistance, on a layer in layerMask.
  std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider along the ray, each once at its nearest hit, nearest first.
  std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The same into `out` (emptied first), which keeps its room from call to call: a query made
  // every step allocates nothing once its buffer has grown.
  void RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                  QueryTriggers triggers, std::vector<RaycastHit>& out);

  // Moves the mover's object by `delta` (world units) as far as the world allows, sliding along
  // what it meets (CharacterMover::Move calls this); returns the CollisionFlags of what was hit.
  uint8_t MoveCharacter(CharacterMover& mover, glm::vec3 delta);

  // Every collider on a layer in layerMask that a sphere at `centre` overlaps (more than
  // touches), in creation order.
  std::vector<Ref<Collider>> OverlapSphere(glm::vec3 centre, float radius,
                                           uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Where a mesh collider without a mesh of its own gets one: typically the mesh the object is
  // drawn with. Null when the object has none.
  using MeshLookup = std::function<std::shared_ptr<const MeshData>(const SceneObject&)>;
  void SetMeshLookup(MeshLookup lookup);
  const MeshLookup& meshLookup() const;

  // Brings every collider up to date with its transform and fields now, whether or not
  // FieldsChanged was called (queries, moves and steps bring those that changed up to date
  // themselves).
  void SyncTransforms();
  std::size_t colliderCount() const;  // colliders in the world

  // Subsystem
  void PhysicsStep(float fixedDt) override;

  struct Impl;

 private:
  friend class Collider;   // enters and leaves the world
  friend class Rigidbody;  // changes which body the colliders below it belong to
  std::unique_ptr<Impl> impl_;
};

// Adds the physics subsystem to `engine` (once; a second call returns the first).
PhysicsWorld& AddPhysics(Engine& engine);
// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody and
// CharacterMover under those names.
void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace engine
