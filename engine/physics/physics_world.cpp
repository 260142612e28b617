#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/internal/character_motion.h"
#include "engine/physics/internal/physics_world_impl.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

uint32_t OwnerKey(const Component& c) {
  return c.id().index + 1;
}

struct Owner {
  uint32_t key = 0;
  physics::Motion motion = physics::Motion::Static;
};

// A character mover owns its own capsule. Other colliders belong to the nearest character mover
// or enabled Rigidbody on their object or above; with neither they are static.
Owner OwnerOf(const Collider& c) {
  if (c.kind() == Collider::Kind::Character) return {OwnerKey(c), physics::Motion::Character};
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (const auto& comp : t->object().components()) {
      if (comp->isDestroyed() || !comp->isEnabled()) continue;
      if (ComponentCast<CharacterMover>(comp.get()) || ComponentCast<Rigidbody>(comp.get()))
        return {OwnerKey(*comp), physics::Motion::Kinematic};
    }
  }
  return {};
}

bool Live(const Ref<Collider>& c) {
  return c && c->isActiveAndEnabled();
}

}  // namespace

// --- Records -----------------------------------------------------------------------------

void PhysicsWorld::Impl::Register(Collider& c) {
  if (c.slot_ != 0) return;
  if (c.order_ == 0) c.order_ = nextOrder++;
  uint32_t index;
  if (!freeRecords.empty()) {
    index = freeRecords.back();
    freeRecords.pop_back();
  } else {
    index = static_cast<uint32_t>(records.size());
    records.emplace_back();
  }
  Record& r = records[index];
  r = Record{};
  r.collider = &c;
  r.transform = &c.transform();
  r.object = &c.object();
  r.ref = Ref<Collider>(&c);
  r.live = true;
  r.mover = c.kind() == Collider::Kind::Character;
  if (const uint32_t first = firstOnObject.Find(*r.object); first != kNoRecord) {
    r.nextOnObject = first;
    CountOnObject(index);
  }
  firstOnObject.Set(*r.object, index);
  c.slot_ = index + 1;
  MarkDirty(index);
  if (r.mover) OwnersChanged();
}

void PhysicsWorld::Impl::Unregister(Collider& c) {
  if (c.slot_ == 0) return;
  const uint32_t index = c.slot_ - 1;
  c.slot_ = 0;
  if (index >= records.size()) return;
  Record& r = records[index];
  if (const uint32_t head = firstOnObject.Find(*r.object); head != kNoRecord) {
    if (head == index) {
      firstOnObject.Set(*r.object, r.nextOnObject);
    } else {
      for (uint32_t at = head; at != kNoRecord; at = records[at].nextOnObject)
        if (records[at].nextOnObject == index) {
          records[at].nextOnObject = r.nextOnObject;
          break;
        }
    }
  }
  const bool mover = r.mover;
  const uint32_t first = FirstOn(*r.object);
  RemoveBody(r);
  r = Record{};
  freeRecords.push_back(index);
  if (first != kNoRecord) CountOnObject(first);
  if (mover) OwnersChanged();
}

PhysicsWorld::Impl::Record* PhysicsWorld::Impl::RecordOf(const Collider& c) {
  if (c.slot_ == 0 || c.slot_ > records.size()) return nullptr;
  Record& r = records[c.slot_ - 1];
  return r.live ? &r : nullptr;
}

uint32_t PhysicsWorld::Impl::FirstOn(const SceneObject& o) const {
  return firstOnObject.Find(o);
}

void PhysicsWorld::Impl::CountOnObject(uint32_t first) {
  uint32_t count = 0;
  for (uint32_t at = first; at != kNoRecord; at = records[at].nextOnObject) ++count;
  for (uint32_t at = first; at != kNoRecord; at = records[at].nextOnObject)
    records[at].onObject = count;
}

void PhysicsWorld::Impl::MarkDirty(uint32_t index) {
  Record& r = records[index];
  if (r.dirty) return;
  r.dirty = true;
  dirty.push_back(index);
}

void PhysicsWorld::Impl::MarkDirty(const Collider& c) {
  if (RecordOf(c)) MarkDirty(c.slot_ - 1);
}

void PhysicsWorld::Impl::RemoveBody(Record& r) {
  if (r.built.body) world.Remove(r.built.body);
  r.built.body = {};
}

std::string PhysicsWorld::Impl::Describe(const Collider& c) const {
  const TypeInfo* type = engine.types().Of(c);
  return (type ? type->name : std::string("Collider")) + " on '" + c.object().path() + "'";
}

void PhysicsWorld::Impl::Report(Record& r, const std::string& fault) {
  if (r.reported == fault) return;
  r.reported = fault;
  engine.diagnostics().Warn(Describe(*r.collider) + ": " + fault + "; it takes no part in physics");
}

void PhysicsWorld::Impl::SyncChanged() {
  if (ownersVersion != ownersMarked) {
    ownersMarked = ownersVersion;
    for (uint32_t i = 0; i < records.size(); ++i)
      if (records[i].live) MarkDirty(i);
  }
  // Objects that moved, changed layer or parent, or are on their way out: their colliders and
  // those below them.
  const std::vector<Ref<SceneObject>>& moved = engine.movedObjects();
  if (!moved.empty()) {
    for (const Ref<SceneObject>& ref : moved) {
      const SceneObject* o = ref.get();
      if (!o) continue;
      walk.assign(1, &o->transform());
      while (!walk.empty()) {
        const Transform* t = walk.back();
        walk.pop_back();
        for (uint32_t at = FirstOn(t->object()); at != kNoRecord; at = records[at].nextOnObject)
          MarkDirty(at);
        walk.insert(walk.end(), t->children().begin(), t->children().end());
      }
    }
    engine.ClearMoved();
  }
  if (dirty.empty()) return;
  // In record order, as a sync of every record would meet them.
  std::sort(dirty.begin(), dirty.end());
  for (uint32_t index : dirty) {
    Record& r = records[index];
    r.dirty = false;
    if (r.live) Sync(index);
  }
  dirty.clear();
}

void PhysicsWorld::Impl::SyncAll() {
  for (uint32_t i = 0; i < records.size(); ++i)
    if (records[i].live) MarkDirty(i);
  SyncChanged();
}

PhysicsWorld::Impl::Reading PhysicsWorld::Impl::Read(const Record& r) const {
  Reading now;
  now.stamp = r.transform->worldChangeCount();
  now.moved = now.stamp != r.pose.stamp;
  now.inputsKnown = physics::ColliderShapes::ReadInputs(*r.collider, now.inputs);
  now.layer = r.object->layer();
  return now;
}

// True when the body is as the collider, its transform and its layer make it.
bool PhysicsWorld::Impl::Unchanged(const Record& r, const Reading& now) const {
  return r.built.body && r.built.inputsKnown && now.inputsKnown && !now.moved &&
         r.ownersSeen == ownersVersion && now.layer == r.built.layer &&
         now.inputs == r.built.inputs;
}

void PhysicsWorld::Impl::Sync(uint32_t index) {
  Record& r = records[index];
  if (r.collider->isDestroyed()) {
    RemoveBody(r);
    return;
  }
  const Reading now = Read(r);
  // Most colliders listed did not change in a way that matters: nothing to rebuild or move.
  if (Unchanged(r, now)) return;
  Apply(index, now);
}

void PhysicsWorld::Impl::Apply(uint32_t index, const Reading& now) {
  Record& r = records[index];
  const Collider& c = *r.collider;
  const Transform& t = *r.transform;
  r.built.inputsKnown = false;
  // The world pose is read again only when the transform or one above it changed.
  if (now.moved) {
    r.pose.stamp = now.stamp;
    r.pose.origin = t.position();
    r.pose.turn = t.rotation();
    r.pose.scale = t.lossyScale();
  }
  physics::ShapeDesc shape;
  std::string error;
  if (!physics::ColliderShapes::Describe(c, r.pose.scale, &meshLookup, shape, error)) {
    RemoveBody(r);
    Report(r, error);
    return;
  }
  const glm::vec3 position = r.pose.origin + r.pose.turn * (c.center * r.pose.scale);
  const glm::quat rotation = r.mover ? glm::quat(1, 0, 0, 0) : r.pose.turn;
  // The owning body changes only when bodies come or go, or the object is re-parented.
  std::size_t chain = 0;
  if (now.moved)
    for (const Transform* a = &t; a; a = a->parent())
      chain = chain * 31u + reinterpret_cast<std::uintptr_t>(a);
  Built& b = r.built;
  if (!b.body || r.ownersSeen != ownersVersion || (now.moved && chain != r.chainSeen)) {
    if (!now.moved)
      for (const Transform* a = &t; a; a = a->parent())
        chain = chain * 31u + reinterpret_cast<std::uintptr_t>(a);
    const Owner owner = OwnerOf(c);
    r.owner = owner.key;
    r.motion = owner.motion;
    r.ownersSeen = ownersVersion;
    r.chainSeen = chain;
  }
  const bool trigger = c.isTrigger && !r.mover;
  if (b.body && (b.trigger != trigger || b.motion != r.motion || b.owner != r.owner))
    RemoveBody(r);  // these decide which pairs exist: the body is built anew
  if (!b.body) {
    physics::BodyDesc d;
    d.shape = shape;
    d.position = position;
    d.rotation = rotation;
    d.layer = now.layer;
    d.trigger = trigger;
    d.motion = r.motion;
    d.order = c.order_;
    d.owner = r.owner;
    d.user = index;
    b.body = world.Add(d);
  } else {
    if (!(shape == b.shape) && !world.SetShape(b.body, shape)) RemoveBody(r);
    if (b.body) {
      if (position != b.position || rotation != b.rotation)
        world.SetPose(b.body, position, rotation);
      if (now.layer != b.layer) world.SetLayer(b.body, now.layer);
    }
  }
  if (!b.body) {
    Report(r, "the shape is too thin or degenerate to build");
    return;
  }
  if (!r.reported.empty()) r.reported.clear();
  b.position = position;
  b.rotation = rotation;
  if (!(shape == b.shape)) b.shape = std::move(shape);
  b.trigger = trigger;
  b.layer = now.layer;
  b.motion = r.motion;
  b.owner = r.owner;
  b.inputs = now.inputs;
  b.inputsKnown = now.inputsKnown;
}

// --- Step and callbacks ------------------------------------------------------------------

void PhysicsWorld::Impl::Step() {
  // 1. Transforms are the truth: bring the bodies that changed up to date.
  SyncChanged();
  // 2. Overlaps against the previous step.
  events.clear();
  world.Step(events);
  if (events.empty()) return;
  // 3. Callbacks. Handlers may add, disable or destroy colliders: every event is resolved to
  // handles first, and each call checks that both sides are still live. The buffers are taken
  // for the dispatch (a step run from a handler starts with empty ones) and given back after.
  std::vector<Pending> calls;
  calls.swap(pending);
  std::vector<Ref<Behaviour>> behaviours;
  behaviours.swap(receivers);
  for (const physics::ContactEvent& e : events)
    calls.push_back({e.kind, records[e.userA].ref, records[e.userB].ref, e.point, e.normal});
  auto callOnObject = [&behaviours](const Pending& p, const Ref<Collider>& self,
                                    const Ref<Collider>& other, SceneObject& object,
                                    glm::vec3 normal) {
    behaviours.clear();
    for (const auto& comp : object.components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) behaviours.emplace_back(b);
    for (const Ref<Behaviour>& b : behaviours) {
      if (!Live(self) || !Live(other)) return;
      if (!b || !b->isActiveAndEnabled()) continue;
      switch (p.kind) {
        case physics::EventKind::TriggerEnter:
          b->OnTriggerEnter(*other);
          break;
        case physics::EventKind::TriggerExit:
          b->OnTriggerExit(*other);
          break;
        case physics::EventKind::CollisionEnter:
          b->OnCollisionEnter(Collision{other.get(), p.point, normal});
          break;
      }
    }
  };
  auto callOn = [&callOnObject](const Pending& p, const Ref<Collider>& self,
                                const Ref<Collider>& other, glm::vec3 normal) {
    if (!Live(self) || !Live(other)) return;
    const Ref<SceneObject> own(&self->object());
    Ref<SceneObject> body;
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->object() != &self->object())
      body = Ref<SceneObject>(&rb->object());
    if (SceneObject* o = own.get()) callOnObject(p, self, other, *o, normal);
    if (SceneObject* o = body.get()) callOnObject(p, self, other, *o, normal);
  };
  dispatching = true;
  for (const Pending& p : calls) {
    // The normal points from b toward a: away from the other collider, seen from a.
    callOn(p, p.a, p.b, p.normal);
    callOn(p, p.b, p.a, -p.normal);
  }
  dispatching = false;
  calls.clear();
  behaviours.clear();
  if (pending.capacity() < calls.capacity()) pending.swap(calls);
  if (receivers.capacity() < behaviours.capacity()) receivers.swap(behaviours);
}

// --- Queries -----------------------------------------------------------------------------

physics::QueryFilter PhysicsWorld::Impl::RayFilter(uint32_t layerMask, QueryTriggers triggers,
                                                   bool globalHitsTriggers) const {
  physics::QueryFilter f;
  f.layerMask = layerMask;
  f.hitTriggers = triggers == QueryTriggers::Collide ||
                  (triggers == QueryTriggers::UseGlobal && globalHitsTriggers);
  return f;
}

RaycastHit PhysicsWorld::Impl::ToHit(const physics::Hit& h) const {
  RaycastHit hit;
  hit.collider = records[h.user].ref;
  hit.distance = h.distance;
  hit.point = h.point;
  hit.normal = h.normal;
  return hit;
}

void PhysicsWorld::Impl::MoveCharacter(CharacterMover& mover, glm::vec3 delta, uint8_t& flags,
                                       glm::vec3& velocity) {
  // Bodies that changed since the last query, step or move are brought up to date first.
  SyncChanged();
  Transform& t = mover.transform();
  Record* own = RecordOf(mover);
  // The pose the mover's record read at its last sync still holds when nothing moved it since.
  const bool current = own && own->built.body && own->pose.stamp == t.worldChangeCount();
  const glm::vec3 lossy = current ? own->pose.scale : t.lossyScale();
  const glm::vec3 scale = glm::abs(lossy);
  const glm::vec3 origin = current ? own->pose.origin : t.position();
  const glm::vec3 centre =
      origin + (current ? own->pose.turn : t.rotation()) * (mover.center * lossy);
  physics::CapsuleMotion m;
  m.radius = mover.radius * std::max(scale.x, scale.z);
  m.height = std::max(mover.height * scale.y, 2.0f * m.radius);
  m.stepOffset = mover.stepOffset;
  m.slopeLimit = mover.slopeLimit;
  // Worked out again only when a mover with another limit comes along.
  if (!(mover.slopeLimit == slopeLimitSeen)) {
    slopeLimitSeen = mover.slopeLimit;
    slopeLimitCosine = physics::CosineOfSlopeLimit(mover.slopeLimit);
  }
  m.slopeLimitCosine = slopeLimitCosine;
  m.skinWidth = mover.skinWidth;
  m.wasGrounded = mover.isGrounded();
  m.filter.layerMask = world.layers().CollisionMask(mover.object().layer());
  m.filter.hitTriggers = false;
  m.filter.ignoreOwner = own ? own->owner : 0;
  // Nothing on the mover's own object or below it blocks it (a carried item, its own volumes).
  const Transform* self = &t;
  if (t.childCount() == 0) {
    // With no other collider on the object, the owner check above already leaves the mover's
    // own body out.
    if (!own || own->onObject > 1 || own->owner == 0 || own->built.owner != own->owner)
      m.filter.ignore = [this, self](uint32_t user) {
        const Record& r = records[user];
        return r.live && r.transform == self;
      };
  } else
    m.filter.ignore = [this, self](uint32_t user) {
      const Record& r = records[user];
      return r.live && r.transform->IsChildOf(*self);
    };
  if (!(m.radius > 0.0f) || !std::isfinite(m.radius + m.height)) {
    flags = kCollidedNone;
    velocity = glm::vec3(0.0f);
    return;
  }
  const physics::MotionResult result = physics::MoveCapsule(world, m, centre, delta, &moveScratch);
  const glm::vec3 moved = result.centre - centre;
  if (own && own->built.body) NoteTriggersPassed(*own, m, centre, moved);
  t.SetPosition(origin + moved);
  flags = result.flags;
  const float dt = engine.time().deltaTime;
  velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
  // The mover's own body follows at once; colliders below it follow at the next sync, which
  // finds the object listed as moved. A mover alone on its object, with nothing below it, is
  // then wholly up to date: the listing made by this move alone is dropped.
  if (!own) return;
  if (!(current && FollowMove(mover.slot_ - 1))) Sync(mover.slot_ - 1);
  const std::vector<Ref<SceneObject>>& listed = engine.movedObjects();
  if (t.childCount() == 0 && own->onObject == 1 && listed.size() == 1 &&
      listed.front().get() == &mover.object())
    engine.ClearMoved();
}

// After a move of a mover whose record was up to date: only the position changed, so only the
// origin is read again and the body placed there. False (nothing done) when its fields, layer
// or owner changed as well, which a full sync then handles.
bool PhysicsWorld::Impl::FollowMove(uint32_t index) {
  Record& r = records[index];
  if (!r.built.body || !r.built.inputsKnown || r.ownersSeen != ownersVersion ||
      r.collider->isDestroyed())
    return false;
  const Reading now = Read(r);
  if (!now.inputsKnown || !(now.inputs == r.built.inputs) || now.layer != r.built.layer)
    return false;
  r.pose.stamp = now.stamp;
  r.pose.origin = r.transform->position();
  const glm::vec3 position = r.pose.origin + r.pose.turn * (r.collider->center * r.pose.scale);
  if (position != r.built.position) world.SetPose(r.built.body, position, r.built.rotation);
  r.built.position = position;
  return true;
}

// A move longer than the capsule's radius could carry it across a trigger volume that it
// overlaps neither before nor after: the volumes met along the way are noted, so that the next
// step sends them an enter and an exit. Shorter moves overlap one another and need no look.
void PhysicsWorld::Impl::NoteTriggersPassed(const Record& own, const physics::CapsuleMotion& m,
                                            glm::vec3 centre, glm::vec3 moved) {
  const float length = glm::length(moved);
  if (!(length > m.radius)) return;
  physics::QueryFilter filter = m.filter;
  filter.hitTriggers = true;
  const int samples = static_cast<int>(std::ceil(length / m.radius));
  for (int i = 1; i <= samples; ++i) {
    const glm::vec3 at = centre + moved * (static_cast<float>(i) / static_cast<float>(samples));
    world.OverlapCapsule(m.radius, m.height, at, filter, overlapScratch);
    for (const physics::Penetration& p : overlapScratch) {
      const physics::BodyDesc* desc = world.Find(p.body);
      if (desc && desc->trigger) world.NotePassedThrough(own.built.body, p.body);
    }
  }
}

// --- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
  engine.WatchMoves();
  for (Collider* c : engine.FindAll<Collider>())
    if (c->isActiveAndEnabled()) impl_->Register(*c);
}

PhysicsWorld::~PhysicsWorld() {
  for (Impl::Record& r : impl_->records)
    if (r.live) r.collider->slot_ = 0;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!LayerMatrix::IsValidLayer(a) || !LayerMatrix::IsValidLayer(b)) {
    impl_->engine.diagnostics().Warn("IgnoreLayerCollision(" + std::to_string(a) + ", " +
                                     std::to_string(b) + "): layers are 0 to 31; ignored");
    return;
  }
  impl_->world.layers().SetIgnore(a, b, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  return LayerMatrix::IsValidLayer(a) && LayerMatrix::IsValidLayer(b) &&
         !impl_->world.layers().Collides(a, b);
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
  return impl_->world.layers().CollisionMask(layer);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, uint32_t layerMask,
                                                QueryTriggers triggers) {
  impl_->SyncChanged();
  auto hit = impl_->world.Raycast(origin, direction, maxDistance,
                                  impl_->RayFilter(layerMask, triggers, queriesHitTriggers));
  if (!hit) return std::nullopt;
  return impl_->ToHit(*hit);
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(glm::vec3 centre, float radius,
                                                       uint32_t layerMask, QueryTriggers triggers) {
  impl_->SyncAll();
  std::vector<Ref<Collider>> out;
  // A sphere is the upright capsule whose height is its diameter.
  for (const physics::Penetration& p :
       impl_->world.OverlapCapsule(radius, 2.0f * radius, centre,
                                   impl_->RayFilter(layerMask, triggers, queriesHitTriggers)))
    out.push_back(impl_->records[p.user].ref);
  return out;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RaycastAll(origin, direction, maxDistance, layerMask, triggers, out);
  return out;
}

void PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                              uint32_t layerMask, QueryTriggers triggers,
                              std::vector<RaycastHit>& out) {
  impl_->SyncChanged();
  out.clear();
  impl_->world.RaycastAll(origin, direction, maxDistance,
                          impl_->RayFilter(layerMask, triggers, queriesHitTriggers),
                          impl_->rayHits);
  for (const physics::Hit& h : impl_->rayHits) out.push_back(impl_->ToHit(h));
}

uint8_t PhysicsWorld::MoveCharacter(CharacterMover& mover, glm::vec3 delta) {
  if (!mover.isActiveAndEnabled()) return kCollidedNone;
  impl_->MoveCharacter(mover, delta, mover.flags_, mover.velocity_);
  return mover.flags_;
}

void PhysicsWorld::SetMeshLookup(MeshLookup lookup) {
  impl_->meshLookup = std::move(lookup);
}

const PhysicsWorld::MeshLookup& PhysicsWorld::meshLookup() const {
  return impl_->meshLookup;
}

void PhysicsWorld::SyncTransforms() {
  impl_->SyncAll();
}

std::size_t PhysicsWorld::colliderCount() const {
  return impl_->world.bodyCount();
}

void PhysicsWorld::PhysicsStep(float) {
  impl_->Step();
}

PhysicsWorld& AddPhysics(Engine& engine) {
  if (auto* existing = engine.Get<PhysicsWorld>()) return *existing;
  return engine.AddSubsystem<PhysicsWorld>(engine);
}

void RegisterPhysicsTypes(TypeRegistry& types) {
  types.Add<BoxCollider>("BoxCollider");
  types.Add<SphereCollider>("SphereCollider");
  types.Add<CapsuleCollider>("CapsuleCollider");
  types.Add<MeshCollider>("MeshCollider");
  types.Add<Rigidbody>("Rigidbody");
  types.Add<CharacterMover>("CharacterMover");
}

}  // namespace engine
