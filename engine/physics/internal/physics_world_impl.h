#pragma once
// PhysicsWorld's private state: one record per collider in the world, mapped onto bodies of the
// collision world, and the list of records to bring up to date before the next step or query.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/internal/collider_shape.h"
#include "engine/physics/internal/collision_world.h"
#include "engine/physics/internal/records_by_object.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {
struct CapsuleMotion;
}  // namespace engine::physics

namespace engine {

class CharacterMover;

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}

  static constexpr uint32_t kNoRecord = ~0u;

  // The object's world pose as last read, and the transform change count it was read at.
  struct Pose {
    uint64_t stamp = ~0ull;
    glm::vec3 origin{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
  };
  // The collider's body in the collision world and what it was built from.
  struct Built {
    physics::BodyId body;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    physics::ShapeDesc shape;
    bool trigger = false;
    int layer = 0;
    physics::Motion motion = physics::Motion::Static;
    uint32_t owner = 0;
    physics::ShapeInputs inputs;  // when inputsKnown
    bool inputsKnown = false;
  };
  struct Record {
    Collider* collider = nullptr;          // valid while registered: colliders leave in OnDisable
    const Transform* transform = nullptr;  // the collider's
    const SceneObject* object = nullptr;
    Ref<Collider> ref;
    bool mover = false;  // the collider is a CharacterMover
    bool live = false;
    bool dirty = false;                 // listed in `dirty`
    uint32_t nextOnObject = kNoRecord;  // the next record of a collider on the same object
    uint32_t onObject = 1;              // records on the same object, this one included
    // The body the collider belongs to (its owner key and motion), worked out again when
    // bodies come or go, or the object is re-parented.
    physics::Motion motion = physics::Motion::Static;
    uint32_t owner = 0;
    uint64_t ownersSeen = ~0ull;  // ownersVersion when the owner was last worked out
    std::size_t chainSeen = 0;    // the ancestors then (a hash of their addresses)
    Pose pose;
    Built built;
    std::string reported;  // the last shape fault reported, so it is told once
  };

  // What one sync found and what it does about it.
  struct Reading {
    bool moved = false;  // the world pose may have changed since it was last read
    uint64_t stamp = 0;
    physics::ShapeInputs inputs;
    bool inputsKnown = false;
    int layer = 0;
  };

  void Register(Collider& c);
  void Unregister(Collider& c);
  Record* RecordOf(const Collider& c);
  // Lists a record to be brought up to date by the next SyncChanged.
  void MarkDirty(uint32_t index);
  void MarkDirty(const Collider& c);
  // Writes the number of records chained from `first` into each of them.
  void CountOnObject(uint32_t first);
  // Every collider's owner is worked out again (a Rigidbody or CharacterMover came or went).
  void OwnersChanged() { ++ownersVersion; }
  // Brings up to date the records listed, those on or below objects the engine saw move, and
  // all of them after an owner change; in record order.
  void SyncChanged();
  // Brings every record up to date, fields read afresh.
  void SyncAll();
  // Read, decide, apply: brings one record's body up to date with its collider.
  void Sync(uint32_t index);
  Reading Read(const Record& r) const;
  bool Unchanged(const Record& r, const Reading& now) const;
  void Apply(uint32_t index, const Reading& now);
  bool FollowMove(uint32_t index);
  void RemoveBody(Record& r);
  void Report(Record& r, const std::string& fault);
  void Step();
  // Moves the mover's object; its new collision flags and velocity go to `flags`, `velocity`.
  void MoveCharacter(CharacterMover& mover, glm::vec3 delta, uint8_t& flags, glm::vec3& velocity);
  // Notes the trigger volumes a long move of `own` (from `centre` by `moved`) passed through.
  void NoteTriggersPassed(const Record& own, const physics::CapsuleMotion& m, glm::vec3 centre,
                          glm::vec3 moved);
  physics::QueryFilter RayFilter(uint32_t layerMask, QueryTriggers triggers,
                                 bool globalHitsTriggers) const;
  RaycastHit ToHit(const physics::Hit& h) const;
  std::string Describe(const Collider& c) const;  // "BoxCollider on 'A/B'"
  uint32_t FirstOn(const SceneObject& o) const;   // kNoRecord when none

  Engine& engine;
  physics::CollisionWorld world;
  std::vector<Record> records;  // index = Collider::slot_ - 1
  std::vector<uint32_t> freeRecords;
  physics::RecordsByObject firstOnObject;  // records chained by object
  std::vector<uint32_t> dirty;             // records to sync
  std::vector<const Transform*> walk;      // reused by SyncChanged
  uint64_t nextOrder = 1;
  uint64_t ownersVersion = 0;  // moves on when a Rigidbody or CharacterMover comes or goes
  uint64_t ownersMarked = 0;   // ownersVersion when every record was last listed for it
  MeshLookup meshLookup;
  std::vector<physics::ContactEvent> events;
  // The callbacks of a step, resolved to handles; kept between steps for their room.
  struct Pending {
    physics::EventKind kind;
    Ref<Collider> a, b;
    glm::vec3 point, normal;
  };
  std::vector<Pending> pending;
  std::vector<Ref<Behaviour>> receivers;
  std::vector<physics::Hit> rayHits;  // reused by RaycastAll
  physics::NearBodies moveScratch;    // reused by every character move
  // The last slope limit a move was given and its cosine (NaN: none yet).
  float slopeLimitSeen = std::numeric_limits<float>::quiet_NaN();
  float slopeLimitCosine = 0.0f;
  std::vector<physics::Penetration> overlapScratch;
  bool dispatching = false;
};

}  // namespace engine
