#include "engine/physics/internal/collision_world.h"

#include <algorithm>

#include "engine/physics/internal/collision_world_impl.h"

namespace engine::physics {

CollisionWorld::Impl::~Impl() {
  for (Slot& s : slots)
    if (s.live && s.inWorld) world.removeCollisionObject(s.object.get());
}

namespace {

// Fewer static bodies than this waiting go into the static tree one by one.
constexpr std::size_t kStaticBatch = 64;

}  // namespace

void CollisionWorld::Impl::PlaceStatics() {
  std::erase_if(pendingStatics, [this](uint32_t index) { return !slots[index].pendingStatic; });
  const std::size_t waiting = pendingStatics.size();
  const std::size_t live = statics.liveCount();
  const bool rebuild = (waiting >= kStaticBatch && waiting * 4 >= live + waiting) ||
                       (statics.deadCount() >= kStaticBatch && statics.deadCount() > live);
  if (!rebuild) {
    for (uint32_t index : pendingStatics) {
      Slot& s = slots[index];
      s.staticLeaf = statics.Insert({s.broadLo, s.broadHi, index});
      s.pendingStatic = false;
    }
    pendingStatics.clear();
    return;
  }
  // Every static body in the tree or waiting, in slot order.
  leafScratch.clear();
  for (uint32_t index = 0; index < slots.size(); ++index) {
    Slot& s = slots[index];
    if (!s.live || (!s.staticLeaf && !s.pendingStatic)) continue;
    leafScratch.push_back({s.broadLo, s.broadHi, index});
  }
  statics.Build(leafScratch, nodeScratch);
  for (std::size_t i = 0; i < leafScratch.size(); ++i) {
    Slot& s = slots[leafScratch[i].slot];
    s.staticLeaf = nodeScratch[i];
    s.pendingStatic = false;
  }
  pendingStatics.clear();
}

void CollisionWorld::Impl::LeaveRayTrees(Slot& s) {
  if (s.staticLeaf) statics.Kill(s.staticLeaf);
  s.staticLeaf = nullptr;
  s.pendingStatic = false;  // its entry in the list is dropped when the list is next read
  if (s.inWorld) world.removeCollisionObject(s.object.get());
  s.inWorld = false;
}

void CollisionWorld::Impl::MoveIntoWorld(Slot& s) {
  if (s.inWorld) return;
  LeaveRayTrees(s);
  // Bullet takes the box of the body where it is, which is where it was added.
  world.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  s.inWorld = true;
}

void CollisionWorld::Impl::PlaceInBroadphase(Slot& s, bool force) {
  if (!force && s.lo.x() >= s.broadLo.x() && s.lo.y() >= s.broadLo.y() &&
      s.lo.z() >= s.broadLo.z() && s.hi.x() <= s.broadHi.x() && s.hi.y() <= s.broadHi.y() &&
      s.hi.z() <= s.broadHi.z())
    return;
  // Characters walk a little every step, and kinematic bodies that are moved may well go on
  // moving: their boxes reach ahead. Boxes of bodies not yet moved are kept tight for the rays:
  // one just added keeps the box the broadphase gave it.
  const bool character = s.desc.motion == Motion::Character;
  btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
  if (force && !character) {
    s.broadLo = proxy->m_aabbMin;
    s.broadHi = proxy->m_aabbMax;
    return;
  }
  const float lead = s.desc.motion != Motion::Static ? kBroadphaseLead : 0.0f;
  s.broadLo = s.lo - btVector3(lead, lead, lead);
  s.broadHi = s.hi + btVector3(lead, lead, lead);
  broadphase.setAabb(proxy, s.broadLo, s.broadHi, &dispatcher);
}

CollisionWorld::CollisionWorld() : impl_(std::make_unique<Impl>()) {}
CollisionWorld::~CollisionWorld() = default;

LayerMatrix& CollisionWorld::layers() {
  return impl_->layers;
}
const LayerMatrix& CollisionWorld::layers() const {
  return impl_->layers;
}

BodyId CollisionWorld::Add(const BodyDesc& desc) {
  Impl& w = *impl_;
  const MeshData* meshKey = nullptr;
  auto shape = w.BuildShape(desc.shape, meshKey);
  if (!shape) return {};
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
  s.object->setUserIndex(static_cast<int>(index));
  s.Refresh();
  w.grid.Place(index, ToGlm(s.lo), ToGlm(s.hi));
  s.object->setCollisionFlags(desc.motion == Motion::Static
                                  ? btCollisionObject::CF_STATIC_OBJECT
                                  : btCollisionObject::CF_KINEMATIC_OBJECT);
  if (desc.motion == Motion::Static) {
    // The box Bullet's world would give it, for the static tree.
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), s.broadLo, s.broadHi);
    s.pendingStatic = true;
    w.pendingStatics.push_back(index);
  } else {
    w.world.addCollisionObject(s.object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    s.inWorld = true;
    w.PlaceInBroadphase(s, true);
  }
  w.MarkDirty(index);
  if (MeetsStatics(desc)) w.meetsStatics.push_back(index);
  return {index, s.generation};
}

void CollisionWorld::Remove(BodyId id) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Get(id);
  if (!s) return;
  w.LeaveRayTrees(*s);
  s->object.reset();
  s->shape.reset();
  w.ReleaseMesh(s->meshKey);
  s->meshKey = nullptr;
  s->live = false;
  s->dirty = false;  // its entry in dirtyList is dropped at the next step
  ++s->generation;
  if (s->generation == 0) s->generation = 1;
  if (MeetsStatics(s->desc)) std::erase(w.meetsStatics, id.index);
  w.grid.Remove(id.index);
  w.freeSlots.push_back(id.index);
  // Its pairs, and the passings it was in, are dropped by the next step: the old generation in
  // their ids names no body any more.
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
  if (!s || (s->desc.position == position && s->desc.rotation == rotation)) return;
  const bool turned = s->desc.rotation != rotation;
  // A static body that moves is treated as the moving bodies are from now on.
  impl_->MoveIntoWorld(*s);
  s->desc.position = position;
  s->desc.rotation = rotation;
  // Moved without turning: the basis made from the same rotation stays as it is.
  if (turned)
    s->object->setWorldTransform(Impl::Pose(position, rotation));
  else
    s->object->getWorldTransform().setOrigin(ToBt(position));
  s->Refresh(turned);
  impl_->grid.Place(id.index, ToGlm(s->lo), ToGlm(s->hi));
  // The ray tree follows at once, so queries before the next step see the body here.
  impl_->PlaceInBroadphase(*s, false);
  impl_->MarkDirty(id.index);
}

bool CollisionWorld::SetShape(BodyId id, const ShapeDesc& shape) {
  Impl& w = *impl_;
  Impl::Slot* s = w.Get(id);
  if (!s) return false;
  if (s->desc.shape == shape) return true;
  const MeshData* meshKey = nullptr;
  auto built = w.BuildShape(shape, meshKey);
  if (!built) return false;
  // Bullet keeps per-pair algorithms chosen for the old shape: take the body out and back in.
  const bool inWorld = s->inWorld;
  w.LeaveRayTrees(*s);
  s->object->setCollisionShape(built.get());
  w.ReleaseMesh(s->meshKey);
  s->shape = std::move(built);
  s->meshKey = meshKey;
  s->desc.shape = shape;
  s->Refresh();
  impl_->grid.Place(id.index, ToGlm(s->lo), ToGlm(s->hi));
  if (inWorld) {
    w.world.addCollisionObject(s->object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    s->inWorld = true;
    w.PlaceInBroadphase(*s, true);
  } else {  // a static body that never moved waits for the static tree again
    s->object->getCollisionShape()->getAabb(s->object->getWorldTransform(), s->broadLo, s->broadHi);
    s->pendingStatic = true;
    w.pendingStatics.push_back(id.index);
  }
  w.MarkDirty(id.index);
  return true;
}

void CollisionWorld::SetLayer(BodyId id, int layer) {
  Impl::Slot* s = impl_->Get(id);
  if (!s || s->desc.layer == layer) return;
  s->desc.layer = layer;
  impl_->MarkDirty(id.index);
}

}  // namespace engine::physics
