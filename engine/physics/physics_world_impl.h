#pragma once
// PhysicsWorld's private state: one record per collider in the world, mapped onto bodies of the
// collision world. Internal to engine/physics.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_shape.h"

namespace engine::physics {
struct CapsuleMotion;
}  // namespace engine::physics

namespace engine {

class CharacterMover;

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  struct Record {
    Collider* collider = nullptr;          // valid while registered: colliders leave in OnDisable
    const Transform* transform = nullptr;  // the collider's
    const SceneObject* object = nullptr;
    Ref<Collider> ref;
    physics::BodyId body;
    bool mover = false;  // the collider is a CharacterMover
    // The object's world pose as last read, and the transform change count it was read at.
    uint64_t stamp = ~0ull;
    glm::vec3 origin{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    // What the body was last built from.
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    physics::ShapeDesc shape;
    bool trigger = false;
    int layer = 0;
    physics::Motion motion = physics::Motion::Static;
    uint32_t owner = 0;
    physics::Motion bodyMotion = physics::Motion::Static;  // what the body was built with
    uint32_t bodyOwner = 0;
    uint64_t ownersSeen = ~0ull;   // ownersVersion when the owner was last worked out
    std::size_t chainSeen = 0;     // the ancestors then (a hash of their addresses)
    std::string reported;          // the last shape fault reported, so it is told once
    Collider::ShapeInputs inputs;  // what the body was built from, when inputsKnown
    bool inputsKnown = false;
    bool live = false;
  };

  void Register(Collider& c);
  // True when the record's collider, its transform and its layer are as at the last sync.
  bool Unchanged(const Record& r) const;
  void Unregister(Collider& c);
  // Brings every record up to date with its collider; cheap for colliders that did not change.
  void SyncAll();
  void Sync(uint32_t index);
  // What the records were last brought up to date with: when these match, no transform, layer
  // or collider has changed since.
  struct SyncMarks {
    uint64_t sceneChanges = ~0ull;
    uint64_t records = ~0ull;
    uint64_t owners = ~0ull;
    friend bool operator==(const SyncMarks&, const SyncMarks&) = default;
  };
  SyncMarks Marks() const;
  void RemoveBody(Record& r);
  Record* RecordOf(const Collider& c);
  void Step();
  void Dispatch(const physics::ContactEvent& e);
  // Moves the mover's object; its new collision flags and velocity go to `flags`, `velocity`.
  void MoveCharacter(CharacterMover& mover, glm::vec3 delta, uint8_t& flags, glm::vec3& velocity);
  // Notes the trigger volumes a long move of `own` (from `centre` by `moved`) passed through.
  void NoteTriggersPassed(const Record& own, const physics::CapsuleMotion& m, glm::vec3 centre,
                          glm::vec3 moved);
  physics::QueryFilter RayFilter(uint32_t layerMask, QueryTriggers triggers,
                                 bool globalHitsTriggers) const;
  RaycastHit ToHit(const physics::Hit& h) const;
  std::string Describe(const Collider& c) const;  // "BoxCollider on 'A/B'"

  Engine& engine;
  physics::CollisionWorld world;
  std::vector<Record> records;  // index = Collider::slot_ - 1
  std::vector<uint32_t> freeRecords;
  uint64_t nextOrder = 1;
  uint64_t ownersVersion = 0;   // moves on when a Rigidbody or CharacterMover comes or goes
  uint64_t recordsVersion = 0;  // moves on when a collider enters or leaves the world
  SyncMarks synced;
  MeshLookup meshLookup;
  std::vector<physics::ContactEvent> events;
  physics::NearBodies moveScratch;  // reused by every character move
  bool dispatching = false;
};

}  // namespace engine
