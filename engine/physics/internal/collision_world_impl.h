#pragma once
// The collision world's private state, shared by its parts: bodies in slots (collision_world.cpp),
// shapes and the shared triangle meshes (collision_shapes.cpp), the pairs tracked from step to
// step (collision_pairs.cpp) and the queries (collision_queries.cpp).
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/internal/body_grid.h"
#include "engine/physics/internal/collision_world.h"
#include "engine/physics/internal/static_ray_tree.h"
#include "engine/physics/internal/upright_capsule.h"

namespace engine::physics {

// Bodies' boxes are kept this much larger than their shapes [Units: world units].
constexpr float kBoxSlack = 0.01f;
// How far ahead of a moving body's motion its box in the ray tree reaches [Units: world units].
constexpr float kBroadphaseLead = 0.1f;

inline btVector3 ToBt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

enum class PairKind : uint8_t { None, Trigger, Contact };

inline PairKind KindOf(const BodyDesc& a, const BodyDesc& b) {
  if (a.owner != 0 && a.owner == b.owner) return PairKind::None;
  if (a.trigger || b.trigger) return PairKind::Trigger;
  if (a.motion != Motion::Static || b.motion != Motion::Static) return PairKind::Contact;
  return PairKind::None;
}

// Whether the body can meet a static solid: a trigger, or a body that moves. Every pair that is
// tracked has one.
inline bool MeetsStatics(const BodyDesc& d) {
  return d.trigger || d.motion != Motion::Static;
}

struct PairState {
  uint64_t orderA = 0, orderB = 0;
  BodyId a, b;
  PairKind kind = PairKind::None;
  // The contact is worked out only where an event carries it: for a contact pair that already
  // overlapped at the last step only the overlap is tested, and its point and normal are left.
  bool contactKnown = true;
  glm::vec3 point{0.0f}, normal{0.0f};
};

// Pairs in order of their (orderA, orderB) keys. A function object rather than a function, so
// that the sorts and merges of every step compare inline instead of through a pointer.
struct PairOrder {
  bool operator()(const PairState& x, const PairState& y) const {
    return x.orderA != y.orderA ? x.orderA < y.orderA : x.orderB < y.orderB;
  }
};
inline constexpr PairOrder PairLess{};

// Bullet's triangle mesh over a MeshData, shared by every body that uses the same mesh.
struct MeshShape {
  std::shared_ptr<const MeshData> mesh;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  int users = 0;
};

struct CollisionWorld::Impl {
  struct Slot {
    uint32_t generation = 1;
    bool live = false;
    bool dirty = false;
    bool listed = false;  // in dirtyList (an entry stays there when its body goes)
    // Where the ray tree keeps the body: a static body that never moved waits in
    // pendingStatics, then has a leaf in the static tree; the others are in Bullet's world.
    bool inWorld = false;
    bool pendingStatic = false;
    btDbvtNode* staticLeaf = nullptr;
    BodyDesc desc;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;       // owned shape (the mesh itself may be shared)
    const MeshData* meshKey = nullptr;             // shared triangle mesh this body uses, if any
    std::optional<UprightBody> upright;            // for exact capsule queries, when a simple kind
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};            // the body's box, for queries on gathered bodies
    btVector3 broadLo{0, 0, 0}, broadHi{0, 0, 0};  // the box the ray tree has for it
    // For a box, sphere or capsule, Bullet's box of the shape is its origin less and plus a
    // half size that depends only on the shape and the rotation: kept while neither changes,
    // so that a body that only moves is given its box without asking the shape again.
    btVector3 extent{0, 0, 0};
    bool boxAboutOrigin = false;
    // Brings what queries keep of the body up to date with its pose and shape; `turned` false
    // says that only the position changed since the last refresh.
    void Refresh(bool turned = true) {
      // Only the origin of the upright form follows the position.
      if (turned)
        upright = UprightBodyOf(desc);
      else if (upright)
        upright->origin = desc.position;
      const btTransform& pose = object->getWorldTransform();
      if (!turned && boxAboutOrigin) {
        lo = pose.getOrigin() - extent;
        hi = pose.getOrigin() + extent;
      } else {
        object->getCollisionShape()->getAabb(pose, lo, hi);
        LearnExtent();
      }
      lo -= btVector3(kBoxSlack, kBoxSlack, kBoxSlack);
      hi += btVector3(kBoxSlack, kBoxSlack, kBoxSlack);
    }
    // After a box was asked of the shape at this pose (into lo, hi): whether the shape gives
    // its box as origin -/+ extent, and the extent, found by asking it at the origin.
    void LearnExtent() {
      boxAboutOrigin = false;
      const ShapeKind kind = desc.shape.kind;
      if (kind != ShapeKind::Box && kind != ShapeKind::Sphere && kind != ShapeKind::Capsule) return;
      const btTransform& pose = object->getWorldTransform();
      btVector3 lo0, hi0;
      object->getCollisionShape()->getAabb(btTransform(pose.getBasis()), lo0, hi0);
      extent = hi0;
      boxAboutOrigin =
          lo0 == -hi0 && lo == pose.getOrigin() - extent && hi == pose.getOrigin() + extent;
    }
  };

  // The dispatcher's pools of collision algorithms and contact manifolds. A pair test takes an
  // algorithm (and its manifold) and gives it back, and a mesh test one more per triangle in
  // turn, so a few are in use at any time; past the pool Bullet takes them from the heap.
  // Bullet's default, 4096 of each, is 4 MB cleared for every world.
  static btDefaultCollisionConstructionInfo Pools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }
  btDefaultCollisionConfiguration config{Pools()};
  btCollisionDispatcher dispatcher{&config};
  // The tree of the bodies' boxes that rays descend. It finds no pairs (the grid does, in each
  // step), so its boxes change only as bodies come, go or leave the box it has for them: adding
  // a body costs a descent of the tree, however many there are.
  btNullPairCache noPairs;
  mutable btDbvtBroadphase broadphase{&noPairs};  // its ray test is not const
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  // Static bodies that never moved are kept apart from the tree above, in one built for many
  // at a time; those added since it was last brought up to date wait in the list.
  StaticRayTree statics;
  std::vector<uint32_t> pendingStatics;
  std::vector<StaticRayTree::Leaf> leafScratch;
  std::vector<btDbvtNode*> nodeScratch;
  LayerMatrix layers;
  uint64_t layersSeen = 0;

  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> meetsStatics;  // the slots of the bodies that can meet a static solid
  BodyGrid grid;                       // the slots by where their boxes lie, for capsule queries
  std::vector<uint32_t> dirtyList;
  std::map<const MeshData*, MeshShape> meshes;
  std::vector<PairState> prev, current;
  std::vector<PairState> merged, through;         // room for each step's merge and passed pairs
  std::vector<std::pair<BodyId, BodyId>> passed;  // met along moves since the last step
  btManifoldArray manifolds;
  // One ray's hits, kept from ray to ray for their room (RaycastAll).
  struct RayMeet {
    const btCollisionObject* object;
    float fraction;
    btVector3 normal;
    std::size_t sequence;  // order reported
  };
  mutable std::vector<RayMeet> rayMeets;

  // How far ahead of a body's motion the ray tree keeps its leaf, in halves of the body's size,
  // so that a body moving a little each step is put back into the tree only now and then.
  static constexpr float kRayTreeLead = 0.5f;
  Impl() {
    broadphase.m_deferedcollide = true;  // no pairs: only boxes for the rays
    broadphase.setVelocityPrediction(kRayTreeLead);
  }

  // Gives the ray tree the body's box, grown ahead of the motion of a character or a moved
  // kinematic body, so that one moving a little each step is put back only when it leaves the
  // grown box (or at once with `force`).
  void PlaceInBroadphase(Slot& s, bool force);

  ~Impl();

  const Slot* SlotOf(const btCollisionObject* o) const {
    const int index = o->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return nullptr;
    const Slot& s = slots[static_cast<std::size_t>(index)];
    return s.live ? &s : nullptr;
  }
  Slot* Get(BodyId id) {
    if (id.index >= slots.size()) return nullptr;
    Slot& s = slots[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
  }
  const Slot* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
  BodyId IdOf(const btCollisionObject* o) const {
    const auto index = static_cast<uint32_t>(o->getUserIndex());
    return {index, slots[index].generation};
  }

  void MarkDirty(uint32_t index) {
    Slot& s = slots[index];
    s.dirty = true;
    if (!s.listed) {
      s.listed = true;
      dirtyList.push_back(index);
    }
  }

  // Puts the static bodies waiting into the static tree: all of them rebuilt at once when many
  // wait or many of its leaves are gone, else one by one. Rays call it before they search.
  void PlaceStatics();
  // Takes a static body out of the static tree (or its list) into Bullet's world, at its pose
  // as added, before it first moves.
  void MoveIntoWorld(Slot& s);
  // Takes the body out of whichever tree has it.
  void LeaveRayTrees(Slot& s);

  btBvhTriangleMeshShape* AcquireMesh(const std::shared_ptr<const MeshData>& mesh);

  void ReleaseMesh(const MeshData* key);

  // Builds the Bullet shape for `d`; null when the description gives no volume.
  std::unique_ptr<btCollisionShape> BuildShape(const ShapeDesc& d, const MeshData*& meshKey);

  static btTransform Pose(glm::vec3 p, glm::quat q) {
    const glm::quat n = glm::length(q) > 1e-6f ? glm::normalize(q) : glm::quat(1, 0, 0, 0);
    return btTransform(ToBt(n), ToBt(p));
  }

  bool Accepts(const Slot& s, const QueryFilter& f) const {
    const int layer = s.desc.layer;
    if (!LayerMatrix::IsValidLayer(layer) || (f.layerMask >> layer & 1u) == 0) return false;
    if (s.desc.trigger && !f.hitTriggers) return false;
    if (f.ignoreOwner != 0 && s.desc.owner == f.ignoreOwner) return false;
    if (f.ignore && f.ignore(s.desc.user)) return false;
    return true;
  }
  // What a query reads of a body it may meet, from a gathered body or from the body's slot.
  struct Candidate {
    const UprightBody* upright = nullptr;  // null: the body is left to Bullet
    uint64_t order = 0;
    BodyId body;
    uint32_t user = 0;
  };
  template <typename Visit>
  void ForEachCandidate(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                        const NearBodies* near, Visit&& visit) const;

  // Bullet's exact test of two bodies; fills the deepest contact.
  bool Overlaps(const btCollisionObject* o0, const btCollisionObject* o1, glm::vec3& point,
                glm::vec3& normal);
  // Tests the pairs of body `index` with the bodies its box meets into `current`, skipping those
  // whose other body is also a source of this step (`allSources`, or dirty) and comes earlier.
  void TestPairsOf(uint32_t index, bool allSources);
  // The same for a body that can meet static solids, as one of all such bodies searched in turn:
  // the pairs with a dirty body, each once.
  void TestChangedPairsOf(uint32_t index);
  // The exact test of the pair `x`, `y` (in either order); an overlap goes into `current`.
  void TestPair(const Slot* x, const Slot* y);
  // Works out the contact of an overlapping pair whose contact was left (contactKnown false).
  void FillContact(PairState& p);
};

}  // namespace engine::physics
