/*
 * Keeps bodies in a Bullet collision world, reports contact events from step to step, and answers
 * ray, sweep and overlap queries. Each body has a slot that owns its Bullet objects and is
 * mirrored in the broadphase and in a grid. Moves and shape changes update both at once and mark
 * the slot dirty; Step retests pairs with a dirty body, compares the sorted result with the
 * previous one and emits the differences. Rays search the broadphase, capsule queries the grid or
 * a list gathered beforehand. Bodies with a simple form are tested exactly, the rest by Bullet.
 */
#include "engine/physics/collision_world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include <btBulletCollisionCommon.h>

#include "engine/physics/body_grid.h"
#include "engine/physics/simple_overlap.h"
#include "engine/physics/simple_ray.h"
#include "engine/physics/upright_capsule.h"

namespace engine::physics {
namespace {

// Rays and sweeps without a length limit stop here; houses are far smaller.
constexpr float kQueryRange = 1.0e5f;
// Half size of the box the broadphase sorts [Units: world units], and its first room.
constexpr float kWorldExtent = 2000.0f;
constexpr unsigned kInitialBodies = 4096;

// Sweep and prune keeps a tree of the boxes beside its axes for ray tests. Each tree leaf is
// kept grown ahead of its body's motion, so that a body moving a little each step is put back
// into the tree only now and then rather than at almost every move.
class Broadphase final : public bt32BitAxisSweep3 {
 public:
  // A body with a half size of 1 gets its leaf stretched by 0.5 in the direction it moves.
  static constexpr float kRayTreeLead = 0.5f;  // of the body's half size, ahead of its motion
  Broadphase(const btVector3& lo, const btVector3& hi, unsigned capacity)
      : bt32BitAxisSweep3(lo, hi, capacity) {
    if (m_raycastAccelerator) m_raycastAccelerator->setVelocityPrediction(kRayTreeLead);
  }
};

// Add grows the broadphase when the body count reaches the capacity, so the one handle more than
// that stays spare.
std::unique_ptr<bt32BitAxisSweep3> MakeBroadphase(unsigned capacity) {
  const btVector3 extent(kWorldExtent, kWorldExtent, kWorldExtent);
  return std::make_unique<Broadphase>(-extent, extent, capacity + 1);
}
// Bodies' boxes are kept this much larger than their shapes [Units: world units].
constexpr float kBoxSlack = 0.01f;
// Convex hulls get a thin margin: Bullet grows a hull by its margin.
constexpr float kHullMargin = 0.005f;

btVector3 ToBt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(glm::quat q) {
  // Bullet's constructor takes w last, whereas glm's takes it first.
  return {q.x, q.y, q.z, q.w};
}

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

enum class PairKind : uint8_t { None, Trigger, Contact };

// Decides what a pair of bodies can produce, before layers are looked at. Owner 0 means no owner,
// so two such bodies may still pair up, while two bodies of one real owner do not. A trigger on
// either side makes a trigger pair, even between static bodies; two solid static bodies give
// nothing.
PairKind KindOf(const BodyDesc& a, const BodyDesc& b) {
  if (a.owner != 0 && a.owner == b.owner) return PairKind::None;
  if (a.trigger || b.trigger) return PairKind::Trigger;
  if (a.motion != Motion::Static || b.motion != Motion::Static) return PairKind::Contact;
  return PairKind::None;
}

// One touching pair. `a` is the body with the lower creation order, so a pair has the same key
// whichever way round the broadphase lists it.
struct PairState {
  uint64_t orderA = 0, orderB = 0;
  BodyId a, b;
  PairKind kind = PairKind::None;
  glm::vec3 point{0.0f}, normal{0.0f};
};

// Sorts by the first body's order, then by the second's: (3, 9) comes before (4, 1). Step's merges
// and searches all rely on this one ordering.
bool PairLess(const PairState& x, const PairState& y) {
  return x.orderA != y.orderA ? x.orderA < y.orderA : x.orderB < y.orderB;
}

// Bullet's triangle mesh over a MeshData, shared by every body that uses the same mesh.
struct MeshShape {
  std::shared_ptr<const MeshData> mesh;
  // The array points into the vectors of `mesh` without copying them, and the shape points at the
  // array. Members are destroyed in reverse, so each goes before what it refers to.
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
  int users = 0;
};

}  // namespace

struct CollisionWorld::Impl {
  struct Slot {
    // Raised each time the slot is freed, so that an id from an earlier body no longer matches. It
    // skips 0 when it wraps.
    uint32_t generation = 1;
    bool live = false;
    bool dirty = false;
    BodyDesc desc;
    // Held by pointer because Bullet keeps the address, while the slot itself moves when the
    // vector grows.
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;  // owned shape (the mesh itself may be shared)
    const MeshData* meshKey = nullptr;        // shared triangle mesh this body uses, if any
    // Empty for bodies without such a form, which sends capsule queries to Bullet for them.
    std::optional<UprightBody> upright;       // for exact capsule queries, when a simple kind
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};       // the body's box, for queries on gathered bodies
    // Brings what queries keep of the body up to date with its pose and shape.
    void Refresh(bool turned = true) {
      // Only the origin of the upright form follows the position.
      if (turned)
        upright = UprightBodyOf(desc);
      else if (upright)
        upright->origin = desc.position;
      object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
      lo -= btVector3(kBoxSlack, kBoxSlack, kBoxSlack);
      hi += btVector3(kBoxSlack, kBoxSlack, kBoxSlack);
    }
  };

  struct PairFilter final : btOverlapFilterCallback {
    const Impl* impl = nullptr;
    // Replaces Bullet's group and mask test, so the filter values given when bodies are added
    // decide nothing. Layers are left out on purpose of the pair's existence: a pair stays listed
    // when the layer matrix or a body's layer changes, and Step checks the layers each time it
    // tests the pair.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const Slot* a = impl->SlotOf(p0);
      const Slot* b = impl->SlotOf(p1);
      return a && b && KindOf(a->desc, b->desc) != PairKind::None;
    }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  // Sweep and prune: bodies move a little each step, so keeping the sorted axes up to date is
  // cheaper than re-querying trees. Beyond the bounds bodies still collide, only coarser. Its
  // room is fixed when made, so a full one is replaced by one twice as large.
  std::unique_ptr<bt32BitAxisSweep3> broadphase = MakeBroadphase(kInitialBodies);
  // Declared after the dispatcher and the broadphase it points to, so it is destroyed before them.
  btCollisionWorld world{&dispatcher, broadphase.get(), &config};
  unsigned capacity = kInitialBodies;
  PairFilter pairFilter;
  LayerMatrix layers;
  // The layer matrix version at the last step; a difference makes Step test every listed pair
  // again.
  uint64_t layersSeen = 0;

  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  BodyGrid grid;  // the slots by where their boxes lie, for capsule queries
  std::vector<uint32_t> dirtyList;
  std::map<const MeshData*, MeshShape> meshes;
  // `prev` holds the touching pairs of the last step, sorted by PairLess; `current` is built
  // during a step and then swapped in.
  std::vector<PairState> prev, current;
  std::vector<std::pair<BodyId, BodyId>> passed;  // met along moves since the last step
  btManifoldArray manifolds;

  Impl() {
    pairFilter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  }

  // Moves every body into a broadphase with twice the room; pairs and their states carry over.
  void Grow() {
    // Bodies must leave the old broadphase while it still exists, since their proxies and pairs
    // live in it. `prev` is not touched, so pairs that go on touching produce no second enter
    // event.
    for (Slot& s : slots)
      if (s.live) world.removeCollisionObject(s.object.get());
    capacity *= 2;
    broadphase = MakeBroadphase(capacity);
    world.setBroadphase(broadphase.get());
    // The filter belongs to the pair cache, and the new broadphase has a cache of its own.
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    for (Slot& s : slots)
      if (s.live)
        world.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
    // Flags are cleared along with the list because MarkDirty skips a slot already flagged;
    // without this a body dirty before the move would be missing from the new list. Every live
    // body is then tested in the next step.
    for (Slot& s : slots)
      if (s.live) s.dirty = false;
    dirtyList.clear();
    for (uint32_t i = 0; i < slots.size(); ++i)
      if (slots[i].live) MarkDirty(i);
  }

  ~Impl() {
    // The slots, and the objects they own, are destroyed before `world`, whose destructor still
    // walks the objects registered with it. They have to be taken out first.
    for (Slot& s : slots)
      if (s.live) world.removeCollisionObject(s.object.get());
  }

  // Finds the slot through the index stored on the Bullet object. An object that has no slot, such
  // as the capsule probe with its index of -1, gives null, as does a slot no longer in use.
  const Slot* SlotOf(const btCollisionObject* o) const {
    const int index = o->getUserIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return nullptr;
    const Slot& s = slots[static_cast<std::size_t>(index)];
    return s.live ? &s : nullptr;
  }
  const Slot* SlotOf(const btBroadphaseProxy* p) const {
    return SlotOf(static_cast<const btCollisionObject*>(p->m_clientObject));
  }
  Slot* Get(BodyId id) {
    if (id.index >= slots.size()) return nullptr;
    Slot& s = slots[id.index];
    // The generation check tells a reused slot apart from the body an old id was made for.
    return s.live && s.generation == id.generation ? &s : nullptr;
  }
  const Slot* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
  // Expects an object that belongs to a slot: the index is used without a check.
  BodyId IdOf(const btCollisionObject* o) const {
    const auto index = static_cast<uint32_t>(o->getUserIndex());
    return {index, slots[index].generation};
  }

  // The flag keeps an index from being listed twice, however often a body changes between two
  // steps.
  void MarkDirty(uint32_t index) {
    Slot& s = slots[index];
    if (!s.dirty) {
      s.dirty = true;
      dirtyList.push_back(index);
    }
  }

  // Returns the shared triangle shape for a mesh, building it on first use, and counts one more
  // user. Each success must be matched by a ReleaseMesh with the same key. On failure null is
  // returned and nothing is counted.
  btBvhTriangleMeshShape* AcquireMesh(const std::shared_ptr<const MeshData>& mesh) {
    auto it = meshes.find(mesh.get());
    if (it == meshes.end()) {
      const MeshData& m = *mesh;
      if (m.triangleCount() == 0) return nullptr;
      // Bullet reads vertices through these indices unchecked, so one past the end has to be
      // refused here, before the tree is built.
      for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) return nullptr;
      for (const glm::vec3& v : m.vertices)
        if (!Finite(v)) return nullptr;
      MeshShape entry;
      // Keeping the mesh alive also keeps its address from being reused, which matters because the
      // address is the map's key.
      entry.mesh = mesh;
      btIndexedMesh part;
      part.m_numTriangles = static_cast<int>(m.triangleCount());
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m.indices.data());
      // Three 32-bit indices make one triangle, so consecutive triangles lie 12 bytes apart.
      part.m_triangleIndexStride = 3 * sizeof(uint32_t);
      part.m_numVertices = static_cast<int>(m.vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(m.vertices.data());
      part.m_vertexStride = sizeof(glm::vec3);
      part.m_indexType = PHY_INTEGER;
      part.m_vertexType = PHY_FLOAT;
      entry.array = std::make_unique<btTriangleIndexVertexArray>();
      entry.array->addIndexedMesh(part, PHY_INTEGER);
      entry.shape = std::make_unique<btBvhTriangleMeshShape>(entry.array.get(), true);
      it = meshes.emplace(mesh.get(), std::move(entry)).first;
    }
    ++it->second.users;
    return it->second.shape.get();
  }

  // Drops one use and frees the shared shape with the last one. A null key, from a body without a
  // triangle mesh, is ignored.
  void ReleaseMesh(const MeshData* key) {
    if (!key) return;
    auto it = meshes.find(key);
    if (it != meshes.end() && --it->second.users <= 0) meshes.erase(it);
  }

  // Builds the Bullet shape for `d`; null when the description gives no volume.
  std::unique_ptr<btCollisionShape> BuildShape(const ShapeDesc& d, const MeshData*& meshKey) {
    meshKey = nullptr;
    switch (d.kind) {
      case ShapeKind::Box: {
        // Extents made negative by a mirrored scale count by their size: (-1, 2, 1) builds the
        // same box as (1, 2, 1).
        const glm::vec3 h = glm::abs(d.halfExtents);
        if (!Finite(h) || std::min({h.x, h.y, h.z}) <= 1e-6f) return nullptr;
        return std::make_unique<btBoxShape>(ToBt(h));
      }
      case ShapeKind::Sphere:
        if (!std::isfinite(d.radius) || d.radius <= 1e-6f) return nullptr;
        return std::make_unique<btSphereShape>(d.radius);
      case ShapeKind::Capsule: {
        if (!std::isfinite(d.radius) || !std::isfinite(d.height) || d.radius <= 1e-6f)
          return nullptr;
        // Bullet wants the length of the straight part, without the caps. Radius 0.5 and height 2
        // leave 1; radius 0.5 and height 1 leave 0, which becomes a sphere.
        const float cyl = d.height - 2.0f * d.radius;
        if (cyl <= 1e-6f) return std::make_unique<btSphereShape>(d.radius);
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, cyl);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
        return std::make_unique<btCapsuleShape>(d.radius, cyl);
      }
      case ShapeKind::ConvexHull: {
        // Fewer than four points cannot enclose a volume.
        if (!d.mesh || d.mesh->vertices.size() < 4 || !Finite(d.meshScale)) return nullptr;
        const glm::vec3 s = glm::abs(d.meshScale);
        if (std::min({s.x, s.y, s.z}) <= 1e-6f) return nullptr;
        auto hull = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& v : d.mesh->vertices) {
          if (!Finite(v)) return nullptr;
          // Passing false puts off the recomputing of the hull's box until all points are in,
          // instead of doing it for each point.
          hull->addPoint(ToBt(v), false);
        }
        hull->recalcLocalAabb();
        hull->setLocalScaling(ToBt(s));
        hull->setMargin(kHullMargin);
        btVector3 mn, mx;
        hull->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 ext = mx - mn;
        if (std::min({ext.x(), ext.y(), ext.z()}) <= 2.0f * kHullMargin + 1e-6f) return nullptr;
        return hull;
      }
      case ShapeKind::TriangleMesh: {
        if (!d.mesh || !Finite(d.meshScale)) return nullptr;
        const glm::vec3 s = glm::abs(d.meshScale);
        if (std::min({s.x, s.y, s.z}) <= 1e-6f) return nullptr;
        // This comes after the other checks, so that no early return leaves a counted use behind.
        btBvhTriangleMeshShape* bvh = AcquireMesh(d.mesh);
        if (!bvh) return nullptr;
        meshKey = d.mesh.get();
        // The scale sits in a wrapper of its own, so bodies of different sizes share one triangle
        // tree.
        return std::make_unique<btScaledBvhTriangleMeshShape>(bvh, ToBt(s));
      }
    }
    return nullptr;
  }

  static btTransform Pose(glm::vec3 p, glm::quat q) {
    // A quaternion close to zero has no direction to normalize and is taken as no rotation; glm's
    // constructor reads (1, 0, 0, 0) as w first.
    const glm::quat n = glm::length(q) > 1e-6f ? glm::normalize(q) : glm::quat(1, 0, 0, 0);
    return btTransform(ToBt(n), ToBt(p));
  }

  bool Accepts(const Slot& s, const QueryFilter& f) const {
    const int layer = s.desc.layer;
    // The layer is checked before it is used as a shift count. With a mask of 5 (binary 101),
    // layer 2 gives 5 >> 2 = 1 and passes, while layer 1 gives 2, whose lowest bit is 0, and is
    // refused.
    if (!LayerMatrix::IsValidLayer(layer) || (f.layerMask >> layer & 1u) == 0) return false;
    if (s.desc.trigger && !f.hitTriggers) return false;
    if (f.ignoreOwner != 0 && s.desc.owner == f.ignoreOwner) return false;
    // The caller's own test runs last, on bodies that passed the cheaper ones.
    if (f.ignore && f.ignore(s.desc.user)) return false;
    return true;
  }
  bool Accepts(const btBroadphaseProxy* proxy, const QueryFilter& f) const {
    const Slot* s = SlotOf(proxy);
    return s && Accepts(*s, f);
  }
  template <typename Visit>
  void ForEachCandidate(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                        const NearBodies* near, Visit&& visit) const;

  // Exact test of one broadphase pair; fills the deepest contact.
  bool Overlaps(btBroadphasePair& pair, const btCollisionObject* o0, const btCollisionObject* o1,
                glm::vec3& point, glm::vec3& normal) {
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1,
                                -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1,
                                -1);
    // The algorithm is made on the first test and kept on the pair, so later steps reuse it. It is
    // chosen for the two shapes in this order; Step hands the bodies over sorted by creation
    // order, which keeps the order the same every time.
    if (!pair.m_algorithm)
      pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return false;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    // Manifolds carry contact points over from earlier calls. Clearing them leaves just those
    // found at the present poses.
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    btManifoldResult result(&w0, &w1);
    pair.m_algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    float deepest = 0.0f;
    bool found = false;
    for (int i = 0; i < manifolds.size(); ++i) {
      const btPersistentManifold* m = manifolds[i];
      // An algorithm may store the two bodies the other way round. The normal is then negated and
      // the opposite point taken, so the result has the normal pointing from o1 toward o0 and the
      // point on o1.
      const bool swapped = m->getBody0() != o0;
      for (int c = 0; c < m->getNumContacts(); ++c) {
        const btManifoldPoint& cp = m->getContactPoint(c);
        const float dist = cp.getDistance();
        // Distances are negative inside, so the lowest is the deepest: -0.03 replaces -0.01.
        // Points at zero or above are near but not overlapping and do not count.
        if (dist < 0.0f && (!found || dist < deepest)) {
          found = true;
          deepest = dist;
          // normalWorldOnB points from the manifold's body1 toward body0.
          normal = ToGlm(swapped ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB);
          point = ToGlm(swapped ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        }
      }
    }
    return found;
  }
};

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

LayerMatrix& CollisionWorld::layers() {
  return impl_->layers;
}
const LayerMatrix& CollisionWorld::layers() const {
  return impl_->layers;
}

// Returns an empty id when the shape gives no volume. The shape is built before a slot is taken,
// so a refused body leaves nothing behind.
BodyId CollisionWorld::Add(const BodyDesc& desc) {
  Impl& w = *impl_;
  const MeshData* meshKey = nullptr;
  auto shape = w.BuildShape(desc.shape, meshKey);
  if (!shape) return {};
  // The room is fixed, so a full broadphase is replaced before the new body goes in: at 4096
  // bodies the capacity becomes 8192.
  if (w.world.getNumCollisionObjects() >= static_cast<int>(w.capacity)) w.Grow();
  uint32_t index;
  if (!w.freeSlots.empty()) {
    index = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  Impl::Slot& s = w.slots[index];
  s.live = true;
  s.desc = desc;
  s.shape = std::move(shape);
  s.meshKey = meshKey;
  s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setWorldTransform(Impl::Pose(desc.position, desc.rotation));
  // The index, the description and the live flag must be set before the object is added, because
  // adding it already finds overlapping pairs and asks PairFilter about them.
  s.object->setUserIndex(static_cast<int>(index));
  s.Refresh();
  w.grid.Place(index, ToGlm(s.lo), ToGlm(s.hi));
  s.object->setCollisionFlags(desc.motion == Motion::Static
                                  ? btCollisionObject::CF_STATIC_OBJECT
                                  : btCollisionObject::CF_KINEMATIC_OBJECT);
  w.world.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
  // The body has no earlier results, so being dirty is what gets its pairs tested in the next
  // step.
  w.MarkDirty(index);
  return {index, s.generation};
}

// Takes the body out of everything that refers to it; an id that is no longer valid is ignored.
// The Bullet world lets go of the object, and drops its pairs, before the object and its shape are
// freed.
void CollisionWorld::Remove(BodyId id) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Get(id);
  if (!s) return;
  w.world.removeCollisionObject(s->object.get());
  s->object.reset();
  s->shape.reset();
  w.ReleaseMesh(s->meshKey);
  s->meshKey = nullptr;
  s->live = false;
  s->dirty = false;
  // Ids handed out for the old body stop matching from here on. After the highest value the count
  // goes on at 1, so no live slot has generation 0.
  ++s->generation;
  if (s->generation == 0) s->generation = 1;
  // Leaving the index listed would let the slot's next body be listed twice.
  std::erase(w.dirtyList, id.index);
  w.grid.Remove(id.index);
  w.freeSlots.push_back(id.index);
  // Step looks up both bodies of each remembered pair without checking for null when it emits, so
  // none may stay with a removed body. It also means that removal produces no exit event.
  std::erase_if(w.prev, [id](const PairState& p) { return p.a == id || p.b == id; });
  std::erase_if(w.passed, [id](const auto& p) { return p.first == id || p.second == id; });
}

// Notes a pair for the next Step, which decides whether it is a trigger pair and whether an event
// is due. The same pair may be noted several times, in either order.
void CollisionWorld::NotePassedThrough(BodyId mover, BodyId other) {
  if (mover == other || !impl_->Get(mover) || !impl_->Get(other)) return;
  impl_->passed.emplace_back(mover, other);
}

bool CollisionWorld::IsValid(BodyId id) const {
  return impl_->Get(id) != nullptr;
}

const BodyDesc* CollisionWorld::Find(BodyId id) const {
  const Impl::Slot* s = impl_->Get(id);
  return s ? &s->desc : nullptr;
}

std::size_t CollisionWorld::bodyCount() const {
  return impl_->slots.size() - impl_->freeSlots.size();
}

void CollisionWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
  Impl::Slot* s = impl_->Get(id);
  // Setting the same pose again must not mark the body dirty, or its pairs would be tested anew in
  // every step for nothing.
  if (!s || (s->desc.position == position && s->desc.rotation == rotation)) return;
  const bool turned = s->desc.rotation != rotation;
  s->desc.position = position;
  s->desc.rotation = rotation;
  s->object->setWorldTransform(Impl::Pose(position, rotation));
  // The slot's box has to be refreshed before the grid is given its new place. When the body did
  // not turn, just the origin of its upright form is moved.
  s->Refresh(turned);
  impl_->grid.Place(id.index, ToGlm(s->lo), ToGlm(s->hi));
  // The broadphase follows at once, so queries before the next step see the body here.
  impl_->world.updateSingleAabb(s->object.get());
  impl_->MarkDirty(id.index);
}

// False means that the id is not valid or the new shape has no volume; the body then keeps its old
// shape. Giving it the shape it already has succeeds without any work.
bool CollisionWorld::SetShape(BodyId id, const ShapeDesc& shape) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Get(id);
  if (!s) return false;
  if (s->desc.shape == shape) return true;
  const MeshData* meshKey = nullptr;
  // The new shape is built before the old mesh is released. If both use the same mesh its count
  // goes from 1 to 2 and back to 1, and the triangle tree is not thrown away and rebuilt.
  auto built = w.BuildShape(shape, meshKey);
  if (!built) return false;
  // Bullet keeps per-pair algorithms chosen for the old shape: take the body out and back in.
  w.world.removeCollisionObject(s->object.get());
  // The object must point at the new shape before the old one is freed by the assignment to
  // `shape` below.
  s->object->setCollisionShape(built.get());
  w.ReleaseMesh(s->meshKey);
  s->shape = std::move(built);
  s->meshKey = meshKey;
  s->desc.shape = shape;
  s->Refresh();
  impl_->grid.Place(id.index, ToGlm(s->lo), ToGlm(s->hi));
  w.world.addCollisionObject(s->object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
  // `prev` keeps the body's pairs, so one that still touches with the new shape gives no new enter
  // event, and a trigger pair that no longer does gives an exit.
  w.MarkDirty(id.index);
  return true;
}

void CollisionWorld::SetLayer(BodyId id, int layer) {
  Impl::Slot* s = impl_->Get(id);
  if (!s || s->desc.layer == layer) return;
  s->desc.layer = layer;
  // Broadphase pairs do not depend on layers, so a retest in the next step is enough.
  impl_->MarkDirty(id.index);
}

// Appends the events since the last call to `out` without clearing it: trigger exits, then
// entries, then triggers passed through. Solid pairs are reported on entry and have no exit event.
void CollisionWorld::Step(std::vector<ContactEvent>& out) {
  Impl& w = *impl_;
  // 1. Broadphase: bodies moved since the last step were re-sorted as they moved.
  w.broadphase->calculateOverlappingPairs(&w.dispatcher);
  const bool layersChanged = w.layers.version() != w.layersSeen;
  w.layersSeen = w.layers.version();

  // 2. A pair of two unmoved bodies keeps its last result (bodies that change are marked dirty,
  // and removed ones took their pairs with them): only pairs with a moved body are tested.
  w.current.clear();
  // `prev` is sorted and this copy keeps its order, so the kept part is sorted too. After a layer
  // change nothing is kept and each listed pair is tested.
  if (!layersChanged)
    for (const PairState& p : w.prev)
      if (!w.slots[p.a.index].dirty && !w.slots[p.b.index].dirty) w.current.push_back(p);
  const auto kept = static_cast<std::ptrdiff_t>(w.current.size());
  btBroadphasePairArray& pairs = w.world.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphasePair& pair = pairs[i];
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Impl::Slot* s0 = w.SlotOf(o0);
    const Impl::Slot* s1 = w.SlotOf(o1);
    // The exact complement of the copy above: kept pairs have two unmoved bodies, tested ones at
    // least one dirty body. No pair can therefore enter `current` twice.
    if (!s0 || !s1 || (!s0->dirty && !s1->dirty && !layersChanged)) continue;
    const PairKind kind = KindOf(s0->desc, s1->desc);
    if (kind == PairKind::None || !w.layers.Collides(s0->desc.layer, s1->desc.layer)) continue;
    // Objects and slots are swapped together, so that the lower creation order comes first in the
    // key, the normal and the event.
    if (s0->desc.order > s1->desc.order) {
      std::swap(o0, o1);
      std::swap(s0, s1);
    }
    PairState state;
    state.orderA = s0->desc.order;
    state.orderB = s1->desc.order;
    state.a = w.IdOf(o0);
    state.b = w.IdOf(o1);
    state.kind = kind;
    // An empty result means that the pair is not one SimpleOverlap handles, and Bullet's test
    // decides; otherwise its true or false is final.
    const std::optional<bool> simple =
        SimpleOverlap(s0->desc, s0->upright ? &*s0->upright : nullptr, s1->desc,
                      s1->upright ? &*s1->upright : nullptr, state.point, state.normal);
    if (simple ? *simple : w.Overlaps(pair, o0, o1, state.point, state.normal))
      w.current.push_back(state);
  }
  // New results come in broadphase order. They are sorted on their own and merged with the kept
  // part, which spares sorting all pairs when few bodies moved.
  std::sort(w.current.begin() + kept, w.current.end(), PairLess);
  std::inplace_merge(w.current.begin(), w.current.begin() + kept, w.current.end(), PairLess);

  // 3. Differences with the previous step: exits first, then entries, in pair order.
  auto same = [](const PairState& x, const PairState& y) {
    // Ids are compared as well as orders, so a pair matches just when both bodies are the very
    // same.
    return x.orderA == y.orderA && x.orderB == y.orderB && x.a == y.a && x.b == y.b;
  };
  auto emit = [&out, &w](EventKind kind, const PairState& p) {
    ContactEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    // Both ids must still be valid here, which holds because Remove clears a body's pairs from the
    // lists this is fed from.
    e.userA = w.Get(p.a)->desc.user;
    e.userB = w.Get(p.b)->desc.user;
    e.point = p.point;
    e.normal = p.normal;
    out.push_back(e);
  };
  {
    // Both lists are sorted alike, so `j` just moves forward and one pass finds the pairs of
    // `prev` that are missing from `current`. With prev {(1,2), (1,5)} and current {(1,5)}, the
    // pair (1,2) has ended.
    std::size_t j = 0;
    for (const PairState& p : w.prev) {
      while (j < w.current.size() && PairLess(w.current[j], p)) ++j;
      const bool still = j < w.current.size() && same(w.current[j], p);
      if (still || p.kind != PairKind::Trigger) continue;
      const Impl::Slot* a = w.Get(p.a);
      const Impl::Slot* b = w.Get(p.b);
      // A pair the layer matrix now keeps apart ends silently, like a disabled collider.
      if (a && b && w.layers.Collides(a->desc.layer, b->desc.layer))
        emit(EventKind::TriggerExit, p);
    }
  }
  {
    // The same walk with the lists exchanged finds the pairs that are new in this step.
    std::size_t j = 0;
    for (const PairState& p : w.current) {
      while (j < w.prev.size() && PairLess(w.prev[j], p)) ++j;
      if (j < w.prev.size() && same(w.prev[j], p)) continue;
      emit(p.kind == PairKind::Trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
    }
  }
  // 4. Trigger volumes passed through between the two steps, met at neither: in and out.
  if (!w.passed.empty()) {
    std::vector<PairState> through;
    for (const auto& [x, y] : w.passed) {
      const Impl::Slot* s0 = w.Get(x);
      const Impl::Slot* s1 = w.Get(y);
      if (!s0 || !s1 || KindOf(s0->desc, s1->desc) != PairKind::Trigger ||
          !w.layers.Collides(s0->desc.layer, s1->desc.layer))
        continue;
      PairState state;
      state.a = x;
      state.b = y;
      // Mover and other are put into creation order, so that (A, B) and (B, A) become one entry
      // and the duplicates fall out after the sort.
      if (s0->desc.order > s1->desc.order) std::swap(state.a, state.b);
      state.orderA = std::min(s0->desc.order, s1->desc.order);
      state.orderB = std::max(s0->desc.order, s1->desc.order);
      state.kind = PairKind::Trigger;
      through.push_back(state);
    }
    std::sort(through.begin(), through.end(), PairLess);
    through.erase(std::unique(through.begin(), through.end(), same), through.end());
    auto met = [&same](const std::vector<PairState>& list, const PairState& p) {
      // Binary search, possible because both lists are sorted by PairLess.
      const auto it = std::lower_bound(list.begin(), list.end(), p, PairLess);
      return it != list.end() && same(*it, p);
    };
    for (const PairState& p : through) {
      // A pair in either list was dealt with above: it has just entered, has just ended, or goes
      // on. The rest get an enter directly followed by an exit, with point and normal left at
      // zero.
      if (met(w.prev, p) || met(w.current, p)) continue;
      emit(EventKind::TriggerEnter, p);
      emit(EventKind::TriggerExit, p);
    }
    w.passed.clear();
  }
  // This must come after the passed-through check, which still needs the old `prev`.
  w.prev.swap(w.current);
  for (uint32_t index : w.dirtyList) w.slots[index].dirty = false;
  w.dirtyList.clear();
}

std::size_t CollisionWorld::trackedPairCount() const {
  return impl_->prev.size();
}

namespace {

struct RayRange {
  btVector3 from, to;
  float length = 0.0f;
  glm::vec3 dir{0.0f};
};

// Turns a query into a unit direction and two end points, or nothing when it cannot be cast. The
// direction may have any length: (0, 0, 2) with a distance of 10 ends 10 units along Z, not 20.
std::optional<RayRange> MakeRay(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN distance is refused as well. An infinite one
  // passes and is cut to kQueryRange.
  if (!Finite(origin) || !std::isfinite(len) || len <= 1e-8f || !(maxDistance > 0.0f))
    return std::nullopt;
  RayRange r;
  r.dir = direction / len;
  r.length = std::min(maxDistance, kQueryRange);
  r.from = ToBt(origin);
  r.to = ToBt(origin + r.dir * r.length);
  return r;
}

// Turns a normal back toward where the query came from, so a surface met from behind reports the
// side that was met.
glm::vec3 FacingAgainst(glm::vec3 normal, glm::vec3 dir) {
  return glm::dot(normal, dir) > 0.0f ? -normal : normal;
}

// Bullet's ray test over the broadphase, except that the simple kinds are met exactly here and
// reported to `result` as Bullet's own test of them would be.
struct RayCaster final : btBroadphaseRayCallback {
  RayCaster(const CollisionWorld::Impl& w, const RayRange& r,
            btCollisionWorld::RayResultCallback& res)
      : world(w), ray(r), result(res) {
    from.setIdentity();
    from.setOrigin(r.from);
    to.setIdentity();
    to.setOrigin(r.to);
    for (int i = 0; i < 3; ++i) {
      // An axis the ray does not move along gets a very large inverse instead of a division by
      // zero. The signs tell the box test which side of a box the ray reaches first on each axis.
      m_rayDirectionInverse[i] = r.dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / r.dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = r.length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Once a hit at the very start of the ray is recorded, the remaining bodies are skipped.
    if (result.m_closestHitFraction == 0.0f) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(object->getBroadphaseHandle())) return true;
    if (const CollisionWorld::Impl::Slot* slot = world.SlotOf(object))
      if (const auto exact = RaySimpleBody(slot->desc, ToGlm(ray.from), ray.dir, ray.length)) {
        if (!*exact) return true;
        const float fraction = (*exact)->distance / ray.length;
        // Between bodies met equally near, the earlier made, whatever the order of the search.
        const float closest = result.m_closestHitFraction;
        // A closest fraction of 1 means that nothing nearer than the ray's end is recorded, so
        // there is no rival to compare with. It stays so throughout RaycastAll, where each body is
        // reported on its own.
        const CollisionWorld::Impl::Slot* best = closest < 1.0f && result.m_collisionObject
                                                     ? world.SlotOf(result.m_collisionObject)
                                                     : nullptr;
        if (fraction < closest ||
            (fraction == closest && best && slot->desc.order < best->desc.order)) {
          btCollisionWorld::LocalRayResult local(object, nullptr, ToBt((*exact)->normal), fraction);
          result.addSingleResult(local, true);
        }
        return true;
      }
    btCollisionWorld::rayTestSingle(from, to, object, object->getCollisionShape(),
                                    object->getWorldTransform(), result);
    return true;
  }
  const CollisionWorld::Impl& world;
  const RayRange& ray;
  btCollisionWorld::RayResultCallback& result;
  btTransform from, to;
};

void CastRay(const CollisionWorld::Impl& w, const RayRange& ray,
             btCollisionWorld::RayResultCallback& result) {
  RayCaster caster(w, ray, result);
  w.broadphase->rayTest(ray.from, ray.to, caster);
}

}  // namespace

std::optional<Hit> CollisionWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           const QueryFilter& filter) const {
  auto ray = MakeRay(origin, direction, maxDistance);
  if (!ray) return std::nullopt;
  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& a, const btVector3& b, const Impl& w, const QueryFilter& f)
        : ClosestRayResultCallback(a, b), world(w), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world.Accepts(proxy, filter);
    }
    const Impl& world;
    const QueryFilter& filter;
  } cb(ray->from, ray->to, *impl_, filter);
  CastRay(*impl_, *ray, cb);
  if (!cb.hasHit()) return std::nullopt;
  Hit hit;
  hit.body = impl_->IdOf(cb.m_collisionObject);
  hit.user = impl_->SlotOf(cb.m_collisionObject)->desc.user;
  // Fractions run along the shortened ray: 0.25 on a ray of 40 units is a distance of 10.
  hit.distance = cb.m_closestHitFraction * ray->length;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = FacingAgainst(glm::normalize(ToGlm(cb.m_hitNormalWorld)), ray->dir);
  return hit;
}

std::vector<Hit> CollisionWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, const QueryFilter& filter) const {
  std::vector<Hit> out;
  auto ray = MakeRay(origin, direction, maxDistance);
  if (!ray) return out;
  struct Callback final : btCollisionWorld::RayResultCallback {
    Callback(const Impl& w, const QueryFilter& f) : world(w), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world.Accepts(proxy, filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      m_collisionObject = r.m_collisionObject;
      btVector3 n = normalInWorld
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      auto [it, added] = nearest.try_emplace(r.m_collisionObject, r.m_hitFraction, n);
      // A triangle mesh can report several triangles of the same body; the nearest one is kept.
      if (!added && r.m_hitFraction < it->second.first) it->second = {r.m_hitFraction, n};
      // The closest fraction stays at its starting value, so a near body does not hide those
      // behind it.
      return m_closestHitFraction;  // keep going: every body is wanted
    }
    const Impl& world;
    const QueryFilter& filter;
    std::unordered_map<const btCollisionObject*, std::pair<float, btVector3>> nearest;
  } cb(*impl_, filter);
  CastRay(*impl_, *ray, cb);
  for (const auto& [object, hitInfo] : cb.nearest) {
    Hit hit;
    hit.body = impl_->IdOf(object);
    hit.user = impl_->SlotOf(object)->desc.user;
    hit.distance = hitInfo.first * ray->length;
    hit.point = origin + ray->dir * hit.distance;
    hit.normal = FacingAgainst(glm::normalize(ToGlm(hitInfo.second)), ray->dir);
    out.push_back(hit);
  }
  // The map yields its entries in no fixed order. Sorting by distance, then by creation order,
  // makes the result repeatable.
  std::sort(out.begin(), out.end(), [this](const Hit& x, const Hit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return impl_->Get(x.body)->desc.order < impl_->Get(y.body)->desc.order;
  });
  return out;
}

namespace {

// An upright capsule shape on the stack; a sphere when the height leaves no cylinder.
struct CapsuleShapes {
  // Both shapes are made at once and `get` picks one. The cylinder length is clamped so that a
  // height below two radii does not give the capsule a negative length.
  CapsuleShapes(float radius, float height)
      : capsule(radius, std::max(height - 2.0f * radius, 0.0f)), sphere(radius) {}
  const btConvexShape* get(float radius, float height) const {
    return height - 2.0f * radius > 1e-6f ? static_cast<const btConvexShape*>(&capsule)
                                          : static_cast<const btConvexShape*>(&sphere);
  }
  btCapsuleShape capsule;
  btSphereShape sphere;
};

// Bullet's contact test of an upright capsule at `centre`, for bodies not of the simple kinds:
// the deepest penetration of each body met.
struct ContactProbe {
  struct Contacts final : btCollisionWorld::ContactResultCallback {
    explicit Contacts(const btCollisionObject* p) : probe(p) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      const float dist = cp.getDistance();
      // Touching without depth is not a penetration.
      if (dist >= 0.0f) return 0;
      const bool probeFirst = w0->getCollisionObject() == probe;
      const btCollisionObject* other =
          probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      // normalWorldOnB points from body B toward body A.
      const btVector3 push = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
      // Bullet may report many points per body. The depth is kept as a positive number, so the
      // larger value wins, together with the direction that pushes the capsule out.
      auto [it, added] = deepest.try_emplace(other, -dist, push);
      if (!added && -dist > it->second.first) it->second = {-dist, push};
      return 0;
    }
    const btCollisionObject* probe;
    std::map<const btCollisionObject*, std::pair<float, btVector3>> deepest;
  };
  ContactProbe(float radius, float height, glm::vec3 centre) : shapes(radius, height) {
    object.setCollisionShape(const_cast<btConvexShape*>(shapes.get(radius, height)));
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    // Not a slot index, so SlotOf finds no body for the probe.
    object.setUserIndex(-1);
  }
  CapsuleShapes shapes;
  btCollisionObject object;
  // Holds the address of `object`, so a probe has to stay where it was made and must not be copied
  // or moved.
  Contacts contacts{&object};
};

// Splits a total height into radius and half the straight part. Radius 0.3 and height 1.8 give a
// half segment of 0.6; height 0.5 leaves no straight part and gives 0, a sphere.
UprightCapsule QueryCapsule(float radius, float height, glm::vec3 centre) {
  const float cylinder = height - 2.0f * radius;
  return {centre, radius, cylinder > 1e-6f ? 0.5f * cylinder : 0.0f};
}

// The box around an upright capsule going from `from` to `to`.
void CapsuleBounds(const UprightCapsule& c, glm::vec3 from, glm::vec3 to, glm::vec3& lo,
                   glm::vec3& hi) {
  // For radius 0.3 and half segment 0.6, going from (0, 1, 0) to (1, 1, 0), the box runs from
  // (-0.3, 0.1, -0.3) to (1.3, 1.9, 0.3).
  const glm::vec3 half(c.radius, c.halfSegment + c.radius, c.radius);
  lo = glm::min(from, to) - half;
  hi = glm::max(from, to) + half;
}

bool Inside(glm::vec3 lo, glm::vec3 hi, glm::vec3 nearLo, glm::vec3 nearHi) {
  return glm::all(glm::greaterThanEqual(lo, nearLo)) && glm::all(glm::lessThanEqual(hi, nearHi));
}

}  // namespace

// Visits the bodies a query in the box lo..hi may meet: those gathered in `near` whose boxes
// meet it when `near` was gathered around a box holding the query's, else those the grid finds
// whose boxes meet it and that the filter accepts.
template <typename Visit>
void CollisionWorld::Impl::ForEachCandidate(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                                            const NearBodies* near, Visit&& visit) const {
  // The gathered list serves just when it covers the whole query; otherwise the grid is searched
  // as if it had not been given.
  if (near && near->gathered_ && Inside(lo, hi, near->lo_, near->hi_)) {
    for (std::size_t i = 0; i < near->slots_.size(); ++i) {
      const NearBodies::Box& b = near->boxes_[i];
      // The box is the one stored at gathering and the filter is not applied again. The list
      // therefore has to come from the same filter, and has to be gathered anew after bodies have
      // moved.
      if (!BoxesMeet(b.lo, b.hi, lo, hi)) continue;
      const Slot& s = slots[near->slots_[i]];
      if (s.live) visit(s);
    }
    return;
  }
  grid.ForEachNear(lo, hi, [&](uint32_t index) {
    const Slot& s = slots[index];
    if (s.live && Accepts(s, filter)) visit(s);
  });
}

// Collects the bodies around a region once, so that many small queries inside it can skip the
// grid. Earlier contents of `out` are dropped. An empty result still counts as gathered and
// answers later queries with no bodies.
void CollisionWorld::GatherNear(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                                NearBodies& out) const {
  out.slots_.clear();
  out.boxes_.clear();
  out.lo_ = lo;
  out.hi_ = hi;
  out.gathered_ = true;
  auto add = [&out, this](const Impl::Slot& s) {
    // The visited slot is an element of `slots`, so its distance from the start is its index.
    out.slots_.push_back(static_cast<uint32_t>(&s - impl_->slots.data()));
    out.boxes_.push_back({ToGlm(s.lo), ToGlm(s.hi)});
  };
  impl_->ForEachCandidate(lo, hi, filter, nullptr, add);
}

// Tells whether sideways sweeps up to `reach` would meet the same sides at any height from the
// centre up to `rise` above it. True needs every gathered body in that space to span the heights
// with upright sides. False is also the answer when this cannot be decided, so a caller then has
// to sweep at each height.
bool CollisionWorld::SidewaysAlike(float radius, float height, glm::vec3 centre, float reach,
                                   float rise, const NearBodies& near) const {
  if (!near.gathered_ || !(radius > 0.0f) || !(reach >= 0.0f) || !(rise >= 0.0f) || !Finite(centre))
    return false;
  const UprightCapsule query = QueryCapsule(radius, height, centre);
  // Everything the sweeps' boxes can cover, and a touch beyond: bodies whose boxes stay outside
  // are never met.
  const float side = radius + reach;
  const float top = query.halfSegment + radius;
  // With radius 0.3, height 1.8, reach 0.5, rise 0.4 and centre (0, 1, 0), the half segment is 0.6
  // and the box runs from (-0.8, 0.1, -0.8) to (0.8, 2.3, 0.8).
  const glm::vec3 lo(centre.x - side, centre.y - top, centre.z - side);
  const glm::vec3 hi(centre.x + side, centre.y + rise + top, centre.z + side);
  // Beyond the gathered region there may be bodies the list does not know of.
  if (!Inside(lo, hi, near.lo_, near.hi_)) return false;
  const glm::vec3 qlo = lo - 2.0f * kTouchDistance, qhi = hi + 2.0f * kTouchDistance;
  for (std::size_t i = 0; i < near.slots_.size(); ++i) {
    const NearBodies::Box& b = near.boxes_[i];
    if (!BoxesMeet(b.lo, b.hi, qlo, qhi)) continue;
    const Impl::Slot& s = impl_->slots[near.slots_[i]];
    if (!s.live) continue;
    if (!s.upright || !UprightSidesSpan(*s.upright, query.halfSegment, centre.y, centre.y + rise))
      return false;
  }
  return true;
}

// Returns the first body met by an upright capsule moving from `from` to `to`, with the distance
// travelled until then. A motion too short to have a direction, a radius of zero or below, or an
// end point that is not finite gives no hit.
std::optional<Hit> CollisionWorld::SweepCapsule(float radius, float height, glm::vec3 from,
                                                glm::vec3 to, const QueryFilter& filter,
                                                const NearBodies* near) const {
  const glm::vec3 motion = to - from;
  const float len = glm::length(motion);
  if (!(radius > 0.0f) || !Finite(from) || !Finite(to) || len <= 1e-7f) return std::nullopt;
  const UprightCapsule query = QueryCapsule(radius, height, from);
  std::optional<CapsuleShapes> shapes;  // made for the first body left to Bullet
  btTransform a, b;
  std::optional<SweepContact> best;
  const Impl::Slot* bestSlot = nullptr;
  // The simple kinds are swept exactly here, the others by Bullet's convex cast.
  auto visit = [&](const Impl::Slot& slot) {
    SweepContact contact;
    if (slot.upright) {
      const auto exact = SweepUprightCapsule(query, motion, *slot.upright);
      if (!exact) return;
      contact = *exact;
    } else {
      // The shapes and end poses are the same for each body, so they are made once and kept for
      // the rest of the search.
      if (!shapes) {
        shapes.emplace(radius, height);
        a = btTransform(btMatrix3x3::getIdentity(), ToBt(from));
        b = btTransform(btMatrix3x3::getIdentity(), ToBt(to));
      }
      // A fresh callback for each body gives that body's own nearest hit; the comparison between
      // bodies is made below, the same way for both kinds.
      btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
      btCollisionWorld::objectQuerySingle(shapes->get(radius, height), a, b, slot.object.get(),
                                          slot.object->getCollisionShape(),
                                          slot.object->getWorldTransform(), cb, 0.0f);
      if (!cb.hasHit()) return;
      contact.fraction = cb.m_closestHitFraction;
      contact.point = ToGlm(cb.m_hitPointWorld);
      contact.normal = ToGlm(cb.m_hitNormalWorld);
    }
    // Nearest first; between equally near bodies the earlier made, whatever the search order.
    if (best && (contact.fraction > best->fraction ||
                 (contact.fraction == best->fraction && slot.desc.order >= bestSlot->desc.order)))
      return;
    best = contact;
    bestSlot = &slot;
  };
  glm::vec3 lo, hi;
  CapsuleBounds(query, from, to, lo, hi);
  impl_->ForEachCandidate(lo, hi, filter, near, visit);
  if (!best) return std::nullopt;
  Hit hit;
  hit.body = impl_->IdOf(bestSlot->object.get());
  hit.user = bestSlot->desc.user;
  hit.distance = best->fraction * len;
  hit.point = best->point;
  glm::vec3 n = best->normal;
  // A contact without a usable normal is taken to face straight back along the motion.
  n = glm::length(n) > 1e-6f ? glm::normalize(n) : -motion / len;
  hit.normal = FacingAgainst(n, motion / len);
  return hit;
}

// Lists the bodies an upright capsule at `centre` overlaps, each with a depth and the direction
// that pushes the capsule out. Bodies with an upright form are added as they are visited, the
// others are collected in the probe and added afterwards.
std::vector<Penetration> CollisionWorld::OverlapCapsule(float radius, float height,
                                                        glm::vec3 centre, const QueryFilter& filter,
                                                        const NearBodies* near) const {
  std::vector<Penetration> out;
  if (!(radius > 0.0f) || !Finite(centre)) return out;
  const UprightCapsule query = QueryCapsule(radius, height, centre);
  std::optional<ContactProbe> probe;  // made for the first body left to Bullet
  Impl& w = *impl_;
  auto visit = [&](const Impl::Slot& slot) {
    if (!slot.upright) {
      if (!probe) probe.emplace(radius, height, centre);
      // Several contacts with this body are reduced to the deepest inside the probe.
      w.world.contactPairTest(&probe->object, slot.object.get(), probe->contacts);
      return;
    }
    if (const auto pen = UprightCapsulePenetration(query, *slot.upright)) {
      Penetration p;
      p.body = w.IdOf(slot.object.get());
      p.user = slot.desc.user;
      p.depth = pen->depth;
      p.normal = pen->normal;
      out.push_back(p);
    }
  };
  glm::vec3 lo, hi;
  CapsuleBounds(query, centre, centre, lo, hi);
  w.ForEachCandidate(lo, hi, filter, near, visit);
  if (probe)
    for (const auto& [object, info] : probe->contacts.deepest) {
      Penetration p;
      p.body = w.IdOf(object);
      p.user = w.SlotOf(object)->desc.user;
      p.depth = info.first;
      const glm::vec3 n = ToGlm(info.second);
      // Without a usable direction the capsule is pushed straight up.
      p.normal = glm::length(n) > 1e-6f ? glm::normalize(n) : glm::vec3(0, 1, 0);
      out.push_back(p);
    }
  // The probe's map is ordered by address, which can differ between runs, and its bodies come
  // after the exact ones. Creation order gives callers the same list each time.
  std::sort(out.begin(), out.end(), [&w](const Penetration& x, const Penetration& y) {
    return w.Get(x.body)->desc.order < w.Get(y.body)->desc.order;
  });
  return out;
}

}  // namespace engine::physics
