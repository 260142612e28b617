#include "engine/physics/physics_world.h"

#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/physics/character_motion.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_world_impl.h"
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
  if (auto* mover = dynamic_cast<const CharacterMover*>(&c))
    return {OwnerKey(*mover), physics::Motion::Character};
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (const auto& comp : t->object().components()) {
      if (comp->isDestroyed() || !comp->isEnabled()) continue;
      if (dynamic_cast<const CharacterMover*>(comp.get()) ||
          dynamic_cast<const Rigidbody*>(comp.get()))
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
  r.mover = dynamic_cast<const CharacterMover*>(&c) != nullptr;
  c.slot_ = index + 1;
  ++recordsVersion;
  if (r.mover) ++ownersVersion;
}

void PhysicsWorld::Impl::Unregister(Collider& c) {
  if (c.slot_ == 0) return;
  const uint32_t index = c.slot_ - 1;
  c.slot_ = 0;
  if (index >= records.size()) return;
  RemoveBody(records[index]);
  records[index] = Record{};
  freeRecords.push_back(index);
  ++recordsVersion;
  if (dynamic_cast<const CharacterMover*>(&c)) ++ownersVersion;
}

PhysicsWorld::Impl::Record* PhysicsWorld::Impl::RecordOf(const Collider& c) {
  if (c.slot_ == 0 || c.slot_ > records.size()) return nullptr;
  Record& r = records[c.slot_ - 1];
  return r.live ? &r : nullptr;
}

void PhysicsWorld::Impl::RemoveBody(Record& r) {
  if (r.body) world.Remove(r.body);
  r.body = {};
}

std::string PhysicsWorld::Impl::Describe(const Collider& c) const {
  const TypeInfo* type = engine.types().Of(c);
  return (type ? type->name : std::string("Collider")) + " on '" + c.object().path() + "'";
}

void PhysicsWorld::Impl::SyncAll() {
  for (uint32_t i = 0; i < records.size(); ++i)
    if (records[i].live) Sync(i);
  synced = Marks();
}

bool PhysicsWorld::Impl::Unchanged(const Record& r) const {
  if (!r.body || !r.inputsKnown || r.ownersSeen != ownersVersion || r.collider->isDestroyed() ||
      r.transform->worldChangeCount() != r.stamp || r.object->layer() != r.layer)
    return false;
  Collider::ShapeInputs inputs;
  return r.collider->ReadShapeInputs(inputs) && inputs == r.inputs;
}

PhysicsWorld::Impl::SyncMarks PhysicsWorld::Impl::Marks() const {
  return {engine.sceneChangeCount(), recordsVersion, ownersVersion};
}

void PhysicsWorld::Impl::Sync(uint32_t index) {
  Record& r = records[index];
  const Collider& c = *r.collider;
  if (c.isDestroyed()) {
    RemoveBody(r);
    return;
  }
  // Most colliders do not change from one sync to the next: nothing to rebuild or move.
  if (Unchanged(r)) return;
  // The world pose is read again only when the transform or one above it changed.
  const Transform& t = c.transform();
  const uint64_t stamp = t.worldChangeCount();
  const bool moved = stamp != r.stamp;
  Collider::ShapeInputs inputs;
  const bool inputsKnown = c.ReadShapeInputs(inputs);
  const int layer = c.object().layer();
  r.inputsKnown = false;
  if (moved) {
    r.stamp = stamp;
    r.origin = t.position();
    r.turn = t.rotation();
    r.scale = t.lossyScale();
  }
  physics::ShapeDesc shape;
  std::string error;
  if (!c.DescribeShape(r.scale, shape, error)) {
    RemoveBody(r);
    if (r.reported != error) {
      r.reported = error;
      engine.diagnostics().Warn(Describe(c) + ": " + error + "; it takes no part in physics");
    }
    return;
  }
  const glm::vec3 position = r.origin + r.turn * (c.center * r.scale);
  const glm::quat rotation = r.mover ? glm::quat(1, 0, 0, 0) : r.turn;
  // The owning body changes only when bodies come or go, or the object is re-parented.
  std::size_t chain = 0;
  if (moved)
    for (const Transform* a = &t; a; a = a->parent())
      chain = chain * 31u + reinterpret_cast<std::uintptr_t>(a);
  if (!r.body || r.ownersSeen != ownersVersion || (moved && chain != r.chainSeen)) {
    if (!moved)
      for (const Transform* a = &t; a; a = a->parent())
        chain = chain * 31u + reinterpret_cast<std::uintptr_t>(a);
    const Owner owner = OwnerOf(c);
    r.owner = owner.key;
    r.motion = owner.motion;
    r.ownersSeen = ownersVersion;
    r.chainSeen = chain;
  }
  const bool trigger = c.isTrigger && !r.mover;
  if (r.body && (r.trigger != trigger || r.bodyMotion != r.motion || r.bodyOwner != r.owner))
    RemoveBody(r);  // these decide which pairs exist: the body is built anew
  if (!r.body) {
    physics::BodyDesc d;
    d.shape = shape;
    d.position = position;
    d.rotation = rotation;
    d.layer = layer;
    d.trigger = trigger;
    d.motion = r.motion;
    d.order = c.order_;
    d.owner = r.owner;
    d.user = index;
    r.body = world.Add(d);
  } else {
    if (!(shape == r.shape) && !world.SetShape(r.body, shape)) RemoveBody(r);
    if (r.body) {
      if (position != r.position || rotation != r.rotation)
        world.SetPose(r.body, position, rotation);
      if (layer != r.layer) world.SetLayer(r.body, layer);
    }
  }
  if (!r.body) {
    const std::string fault = "the shape is too thin or degenerate to build";
    if (r.reported != fault) {
      r.reported = fault;
      engine.diagnostics().Warn(Describe(c) + ": " + fault + "; it takes no part in physics");
    }
    return;
  }
  if (!r.reported.empty()) r.reported.clear();
  r.position = position;
  r.rotation = rotation;
  if (!(shape == r.shape)) r.shape = std::move(shape);
  r.trigger = trigger;
  r.layer = layer;
  r.bodyMotion = r.motion;
  r.bodyOwner = r.owner;
  r.inputs = inputs;
  r.inputsKnown = inputsKnown;
}

// --- Step and callbacks ------------------------------------------------------------------

void PhysicsWorld::Impl::Step() {
  // 1. Transforms are the truth: bring the bodies up to date.
  SyncAll();
  // 2. Overlaps against the previous step.
  events.clear();
  world.Step(events);
  if (events.empty()) return;
  // 3. Callbacks. Handlers may add, disable or destroy colliders: every event is resolved to
  // handles first, and each call checks that both sides are still live.
  struct Pending {
    physics::EventKind kind;
    Ref<Collider> a, b;
    glm::vec3 point, normal;
  };
  std::vector<Pending> pending;
  pending.reserve(events.size());
  for (const physics::ContactEvent& e : events)
    pending.push_back({e.kind, records[e.userA].ref, records[e.userB].ref, e.point, e.normal});
  auto callOn = [](const Pending& p, const Ref<Collider>& self, const Ref<Collider>& other,
                   glm::vec3 normal) {
    if (!Live(self) || !Live(other)) return;
    std::vector<Ref<SceneObject>> receivers{Ref<SceneObject>(&self->object())};
    if (Rigidbody* body = self->attachedRigidbody(); body && &body->object() != &self->object())
      receivers.emplace_back(&body->object());
    for (const Ref<SceneObject>& object : receivers) {
      if (!object) continue;
      std::vector<Ref<Behaviour>> behaviours;
      for (const auto& comp : object->components())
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
    }
  };
  dispatching = true;
  for (const Pending& p : pending) {
    // The normal points from b toward a: away from the other collider, seen from a.
    callOn(p, p.a, p.b, p.normal);
    callOn(p, p.b, p.a, -p.normal);
  }
  dispatching = false;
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
  // Character moves come many to a frame: the whole world is brought up to date only when
  // something in the scene moved (or colliders came or went) since the last time.
  if (!(synced == Marks())) SyncAll();
  Transform& t = mover.transform();
  const glm::vec3 scale = glm::abs(t.lossyScale());
  const glm::vec3 origin = t.position();
  const glm::vec3 centre = origin + t.rotation() * (mover.center * t.lossyScale());
  physics::CapsuleMotion m;
  m.radius = mover.radius * std::max(scale.x, scale.z);
  m.height = std::max(mover.height * scale.y, 2.0f * m.radius);
  m.stepOffset = mover.stepOffset;
  m.slopeLimit = mover.slopeLimit;
  m.skinWidth = mover.skinWidth;
  m.wasGrounded = mover.isGrounded();
  m.filter.layerMask = world.layers().CollisionMask(mover.object().layer());
  m.filter.hitTriggers = false;
  const Record* own = RecordOf(mover);
  m.filter.ignoreOwner = own ? own->owner : 0;
  // Nothing on the mover's own object or below it blocks it (a carried item, its own volumes).
  const Transform* self = &t;
  if (t.childCount() == 0) {
    // With no other collider on the object, the owner check above already leaves the mover's
    // own body out.
    int colliders = 0;
    for (const auto& component : mover.object().components())
      if (dynamic_cast<const Collider*>(component.get())) ++colliders;
    if (colliders > 1 || !own || own->owner == 0 || own->bodyOwner != own->owner)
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
  if (own && own->body) NoteTriggersPassed(*own, m, centre, moved);
  t.SetPosition(origin + moved);
  flags = result.flags;
  const float dt = engine.time().deltaTime;
  velocity = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
  if (own) {
    Sync(mover.slot_ - 1);
    // Colliders below the mover moved with it and are brought up to date by the next sync.
    if (t.childCount() == 0) synced = Marks();
  }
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
    for (const physics::Penetration& p : world.OverlapCapsule(m.radius, m.height, at, filter)) {
      const physics::BodyDesc* desc = world.Find(p.body);
      if (desc && desc->trigger) world.NotePassedThrough(own.body, p.body);
    }
  }
}

// --- PhysicsWorld ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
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
  impl_->SyncAll();
  auto hit = impl_->world.Raycast(origin, direction, maxDistance,
                                  impl_->RayFilter(layerMask, triggers, queriesHitTriggers));
  if (!hit) return std::nullopt;
  return impl_->ToHit(*hit);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                                 float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
  impl_->SyncAll();
  std::vector<RaycastHit> out;
  for (const physics::Hit& h :
       impl_->world.RaycastAll(origin, direction, maxDistance,
                               impl_->RayFilter(layerMask, triggers, queriesHitTriggers)))
    out.push_back(impl_->ToHit(h));
  return out;
}

void PhysicsWorld::SetMeshLookup(MeshLookup lookup) {
  impl_->meshLookup = std::move(lookup);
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
