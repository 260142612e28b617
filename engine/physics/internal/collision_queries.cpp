#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "engine/physics/internal/collision_world_impl.h"
#include "engine/physics/internal/simple_ray.h"

namespace engine::physics {
namespace {

// Rays and sweeps without a length limit stop here; houses are far smaller.
constexpr float kQueryRange = 1.0e5f;

}  // namespace
namespace {

struct RayRange {
  btVector3 from, to;
  float length = 0.0f;
  glm::vec3 dir{0.0f};
};

std::optional<RayRange> MakeRay(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
  const float len = glm::length(direction);
  if (!Finite(origin) || !std::isfinite(len) || len <= 1e-8f || !(maxDistance > 0.0f))
    return std::nullopt;
  RayRange r;
  r.dir = direction / len;
  r.length = std::min(maxDistance, kQueryRange);
  r.from = ToBt(origin);
  r.to = ToBt(origin + r.dir * r.length);
  return r;
}

glm::vec3 FacingAgainst(glm::vec3 normal, glm::vec3 dir) {
  return glm::dot(normal, dir) > 0.0f ? -normal : normal;
}

// Bullet's ray test over the ray trees, except that the simple kinds are met exactly here and
// reported to `result` as Bullet's own test of them would be. Which body a ray meets does not
// depend on the order the trees are searched in: for the nearest hit, between bodies met
// equally near the earlier made is kept; for every hit, each body's own hits come together.
struct RayCaster final : btBroadphaseRayCallback {
  RayCaster(const CollisionWorld::Impl& w, const RayRange& r, const QueryFilter& f,
            btCollisionWorld::RayResultCallback& res, bool nearestOnly)
      : world(w), ray(r), filter(f), result(res), nearest(nearestOnly) {
    from.setIdentity();
    from.setOrigin(r.from);
    to.setIdentity();
    to.setOrigin(r.to);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = r.dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / r.dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = r.length;
  }
  bool process(const btBroadphaseProxy* proxy) override {
    Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  void Visit(const btCollisionObject* object) {
    const CollisionWorld::Impl::Slot* slot = world.SlotOf(object);
    if (!slot || !world.Accepts(*slot, filter)) return;
    if (const auto exact = RaySimpleBody(slot->desc, ToGlm(ray.from), ray.dir, ray.length)) {
      if (*exact) Offer(object, *slot, (*exact)->distance / ray.length, ToBt((*exact)->normal));
      return;
    }
    if (!nearest) {
      btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object),
                                      object->getCollisionShape(), object->getWorldTransform(),
                                      result);
      return;
    }
    // The body's own nearest hit, no farther than the nearest so far (a hit as near may still
    // count, by the order of the bodies).
    btCollisionWorld::ClosestRayResultCallback own(ray.from, ray.to);
    own.m_closestHitFraction = std::min(1.0f, std::nextafter(result.m_closestHitFraction, 2.0f));
    btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object),
                                    object->getCollisionShape(), object->getWorldTransform(), own);
    if (own.hasHit()) Offer(object, *slot, own.m_closestHitFraction, own.m_hitNormalWorld);
  }
  void Offer(const btCollisionObject* object, const CollisionWorld::Impl::Slot& slot,
             float fraction, const btVector3& normal) {
    // Between bodies met equally near, the earlier made, whatever the order of the search.
    const float closest = result.m_closestHitFraction;
    const CollisionWorld::Impl::Slot* best = closest < 1.0f && result.m_collisionObject
                                                 ? world.SlotOf(result.m_collisionObject)
                                                 : nullptr;
    if (fraction < closest || (fraction == closest && best && slot.desc.order < best->desc.order)) {
      btCollisionWorld::LocalRayResult local(object, nullptr, normal, fraction);
      result.addSingleResult(local, true);
    }
  }
  const CollisionWorld::Impl& world;
  const RayRange& ray;
  const QueryFilter& filter;
  btCollisionWorld::RayResultCallback& result;
  bool nearest;
  btTransform from, to;
};

void CastRay(CollisionWorld::Impl& w, const RayRange& ray, const QueryFilter& filter,
             btCollisionWorld::RayResultCallback& result, bool nearestOnly) {
  w.PlaceStatics();
  RayCaster caster(w, ray, filter, result, nearestOnly);
  w.broadphase.rayTest(ray.from, ray.to, caster);
  w.statics.RayTest(ray.from, ray.to, caster.m_rayDirectionInverse, caster.m_signs,
                    caster.m_lambda_max,
                    [&](uint32_t index) { caster.Visit(w.slots[index].object.get()); });
}

}  // namespace

std::optional<Hit> CollisionWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                           const QueryFilter& filter) const {
  auto ray = MakeRay(origin, direction, maxDistance);
  if (!ray) return std::nullopt;
  btCollisionWorld::ClosestRayResultCallback cb(ray->from, ray->to);
  CastRay(*impl_, *ray, filter, cb, true);
  if (!cb.hasHit()) return std::nullopt;
  Hit hit;
  hit.body = impl_->IdOf(cb.m_collisionObject);
  hit.user = impl_->SlotOf(cb.m_collisionObject)->desc.user;
  hit.distance = cb.m_closestHitFraction * ray->length;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = FacingAgainst(glm::normalize(ToGlm(cb.m_hitNormalWorld)), ray->dir);
  return hit;
}

std::vector<Hit> CollisionWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction,
                                            float maxDistance, const QueryFilter& filter) const {
  std::vector<Hit> out;
  RaycastAll(origin, direction, maxDistance, filter, out);
  return out;
}

void CollisionWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                const QueryFilter& filter, std::vector<Hit>& out) const {
  out.clear();
  auto ray = MakeRay(origin, direction, maxDistance);
  if (!ray) return;
  // Every hit reported, in the order reported; then the nearest of each body, the first
  // reported of equally near ones.
  std::vector<Impl::RayMeet>& meets = impl_->rayMeets;
  meets.clear();
  struct Callback final : btCollisionWorld::RayResultCallback {
    explicit Callback(std::vector<Impl::RayMeet>& m) : meets(m) {}
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
      m_collisionObject = r.m_collisionObject;
      btVector3 n = normalInWorld
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      meets.push_back({r.m_collisionObject, r.m_hitFraction, n, meets.size()});
      return m_closestHitFraction;  // keep going: every body is wanted
    }
    std::vector<Impl::RayMeet>& meets;
  } cb(meets);
  CastRay(*impl_, *ray, filter, cb, false);
  std::sort(meets.begin(), meets.end(), [](const Impl::RayMeet& x, const Impl::RayMeet& y) {
    if (x.object != y.object) return std::less<>()(x.object, y.object);
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.sequence < y.sequence;
  });
  for (std::size_t i = 0; i < meets.size(); ++i) {
    if (i > 0 && meets[i].object == meets[i - 1].object) continue;
    const Impl::RayMeet& m = meets[i];
    Hit hit;
    hit.body = impl_->IdOf(m.object);
    hit.user = impl_->SlotOf(m.object)->desc.user;
    hit.distance = m.fraction * ray->length;
    hit.point = origin + ray->dir * hit.distance;
    hit.normal = FacingAgainst(glm::normalize(ToGlm(m.normal)), ray->dir);
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(), [this](const Hit& x, const Hit& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return impl_->Get(x.body)->desc.order < impl_->Get(y.body)->desc.order;
  });
}

namespace {

// An upright capsule shape on the stack; a sphere when the height leaves no cylinder.
struct CapsuleShapes {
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
      if (dist >= 0.0f) return 0;
      const bool probeFirst = w0->getCollisionObject() == probe;
      const btCollisionObject* other =
          probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
      // normalWorldOnB points from body B toward body A.
      const btVector3 push = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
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
    object.setUserIndex(-1);
  }
  CapsuleShapes shapes;
  btCollisionObject object;
  Contacts contacts{&object};
};

// The small helpers below run several times in every character move: kept inline.
[[gnu::always_inline]] inline UprightCapsule QueryCapsule(float radius, float height,
                                                          glm::vec3 centre) {
  const float cylinder = height - 2.0f * radius;
  return {centre, radius, cylinder > 1e-6f ? 0.5f * cylinder : 0.0f};
}

// The box around an upright capsule going from `from` to `to`.
[[gnu::always_inline]] inline void CapsuleBounds(const UprightCapsule& c, glm::vec3 from,
                                                 glm::vec3 to, glm::vec3& lo, glm::vec3& hi) {
  const glm::vec3 half(c.radius, c.halfSegment + c.radius, c.radius);
  lo = glm::min(from, to) - half;
  hi = glm::max(from, to) + half;
}

[[gnu::always_inline]] inline bool Inside(glm::vec3 lo, glm::vec3 hi, glm::vec3 nearLo,
                                          glm::vec3 nearHi) {
  return lo.x >= nearLo.x && lo.y >= nearLo.y && lo.z >= nearLo.z && hi.x <= nearHi.x &&
         hi.y <= nearHi.y && hi.z <= nearHi.z;
}

}  // namespace

// Visits, as Candidates, the bodies a query in the box lo..hi may meet: those gathered in
// `near` whose boxes meet it when `near` was gathered around a box holding the query's, else
// those the grid finds whose boxes meet it and that the filter accepts.
template <typename Visit>
void CollisionWorld::Impl::ForEachCandidate(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                                            const NearBodies* near, Visit&& visit) const {
  if (near && near->gathered_ && Inside(lo, hi, near->lo_, near->hi_)) {
    for (const NearBodies::Shape& b : near->shapes()) {
      if (!BoxesMeet(b.lo, b.hi, lo, hi)) continue;
      visit(Candidate{b.simple ? &b.upright : nullptr, b.order, b.body, b.user});
    }
    return;
  }
  grid.ForEachNear(lo, hi, [&](uint32_t index) {
    const Slot& s = slots[index];
    if (s.live && Accepts(s, filter))
      visit(Candidate{
          s.upright ? &*s.upright : nullptr, s.desc.order, {index, s.generation}, s.desc.user});
  });
}

void CollisionWorld::GatherNear(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter,
                                NearBodies& out) const {
  out.count_ = 0;
  out.lo_ = lo;
  out.hi_ = hi;
  out.gathered_ = true;
  const Impl& w = *impl_;
  w.grid.ForEachNear(lo, hi, [&](uint32_t index) {
    const Impl::Slot& s = w.slots[index];
    if (!s.live || !w.Accepts(s, filter)) return;
    if (out.count_ == out.shapes_.size()) out.shapes_.emplace_back();
    NearBodies::Shape& b = out.shapes_[out.count_++];
    b.lo = ToGlm(s.lo);
    b.hi = ToGlm(s.hi);
    b.order = s.desc.order;
    b.body = {index, s.generation};
    b.user = s.desc.user;
    b.simple = s.upright.has_value();
    if (b.simple) b.upright = *s.upright;
  });
}

bool CollisionWorld::SidewaysAlike(float radius, float height, glm::vec3 centre, float reach,
                                   float rise, const NearBodies& near) const {
  if (!near.gathered_ || !(radius > 0.0f) || !(reach >= 0.0f) || !(rise >= 0.0f) || !Finite(centre))
    return false;
  const UprightCapsule query = QueryCapsule(radius, height, centre);
  // Everything the sweeps' boxes can cover, and a touch beyond: bodies whose boxes stay outside
  // are never met.
  const float side = radius + reach;
  const float top = query.halfSegment + radius;
  const glm::vec3 lo(centre.x - side, centre.y - top, centre.z - side);
  const glm::vec3 hi(centre.x + side, centre.y + rise + top, centre.z + side);
  if (!Inside(lo, hi, near.lo_, near.hi_)) return false;
  const glm::vec3 qlo = lo - 2.0f * kTouchDistance, qhi = hi + 2.0f * kTouchDistance;
  for (const NearBodies::Shape& b : near.shapes()) {
    if (!BoxesMeet(b.lo, b.hi, qlo, qhi)) continue;
    if (!b.simple || !UprightSidesSpan(b.upright, query.halfSegment, centre.y, centre.y + rise))
      return false;
  }
  return true;
}

namespace {

// Bullet's convex cast of an upright capsule from `from` to `to` against a body of a kind not
// swept exactly. Kept out of line, with the capsule shape it makes: most sweeps meet only the
// simple kinds.
[[gnu::noinline]] bool CastCapsule(float radius, float height, glm::vec3 from, glm::vec3 to,
                                   const CollisionWorld::Impl::Slot& slot, SweepContact& contact) {
  const CapsuleShapes shapes(radius, height);
  const btTransform a(btMatrix3x3::getIdentity(), ToBt(from));
  const btTransform b(btMatrix3x3::getIdentity(), ToBt(to));
  btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
  btCollisionWorld::objectQuerySingle(shapes.get(radius, height), a, b, slot.object.get(),
                                      slot.object->getCollisionShape(),
                                      slot.object->getWorldTransform(), cb, 0.0f);
  if (!cb.hasHit()) return false;
  contact.fraction = cb.m_closestHitFraction;
  contact.point = ToGlm(cb.m_hitPointWorld);
  contact.normal = ToGlm(cb.m_hitNormalWorld);
  return true;
}

}  // namespace

std::optional<Hit> CollisionWorld::SweepCapsule(float radius, float height, glm::vec3 from,
                                                glm::vec3 to, const QueryFilter& filter,
                                                const NearBodies* near) const {
  const glm::vec3 motion = to - from;
  const float len = glm::length(motion);
  if (!(radius > 0.0f) || !Finite(from) || !Finite(to) || len <= 1e-7f) return std::nullopt;
  const UprightCapsule query = QueryCapsule(radius, height, from);
  std::optional<SweepContact> best;
  Impl::Candidate bestBody{};
  // The simple kinds are swept exactly here, the others by Bullet's convex cast.
  auto visit = [&](const Impl::Candidate& c) {
    SweepContact contact;
    if (c.upright) {
      const auto exact = SweepUprightCapsule(query, motion, *c.upright);
      if (!exact) return;
      contact = *exact;
    } else {
      const Impl::Slot* slot = impl_->Get(c.body);
      if (!slot || !CastCapsule(radius, height, from, to, *slot, contact)) return;
    }
    // Nearest first; between equally near bodies the earlier made, whatever the search order.
    if (best && (contact.fraction > best->fraction ||
                 (contact.fraction == best->fraction && c.order >= bestBody.order)))
      return;
    best = contact;
    bestBody = c;
  };
  glm::vec3 lo, hi;
  CapsuleBounds(query, from, to, lo, hi);
  impl_->ForEachCandidate(lo, hi, filter, near, visit);
  if (!best) return std::nullopt;
  Hit hit;
  hit.body = bestBody.body;
  hit.user = bestBody.user;
  hit.distance = best->fraction * len;
  hit.point = best->point;
  glm::vec3 n = best->normal;
  n = glm::length(n) > 1e-6f ? glm::normalize(n) : -motion / len;
  hit.normal = FacingAgainst(n, motion / len);
  return hit;
}

std::vector<Penetration> CollisionWorld::OverlapCapsule(float radius, float height,
                                                        glm::vec3 centre, const QueryFilter& filter,
                                                        const NearBodies* near) const {
  std::vector<Penetration> out;
  OverlapCapsule(radius, height, centre, filter, out, near);
  return out;
}

namespace {

// Bullet's contact test of an upright capsule at `centre` against the bodies ForEachCandidate
// gives that are not of the simple kinds: the deepest penetration of each, appended to `out`.
// Kept out of line, with the probe it makes: most tests meet only the simple kinds.
template <typename ForEach>
[[gnu::noinline]] void ProbeCapsule(CollisionWorld::Impl& w, float radius, float height,
                                    glm::vec3 centre, ForEach&& forEach,
                                    std::vector<Penetration>& out) {
  ContactProbe probe(radius, height, centre);
  forEach([&](const CollisionWorld::Impl::Candidate& c) {
    if (c.upright) return;
    if (const CollisionWorld::Impl::Slot* slot = w.Get(c.body))
      w.world.contactPairTest(&probe.object, slot->object.get(), probe.contacts);
  });
  for (const auto& [object, info] : probe.contacts.deepest) {
    Penetration p;
    p.body = w.IdOf(object);
    p.user = w.SlotOf(object)->desc.user;
    p.depth = info.first;
    const glm::vec3 n = ToGlm(info.second);
    p.normal = glm::length(n) > 1e-6f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    out.push_back(p);
  }
}

}  // namespace

void CollisionWorld::OverlapCapsule(float radius, float height, glm::vec3 centre,
                                    const QueryFilter& filter, std::vector<Penetration>& out,
                                    const NearBodies* near) const {
  out.clear();
  if (!(radius > 0.0f) || !Finite(centre)) return;
  const UprightCapsule query = QueryCapsule(radius, height, centre);
  Impl& w = *impl_;
  glm::vec3 lo, hi;
  CapsuleBounds(query, centre, centre, lo, hi);
  // The simple kinds are tested exactly here; the others, if any, by Bullet after them.
  bool others = false;
  w.ForEachCandidate(lo, hi, filter, near, [&](const Impl::Candidate& c) {
    if (!c.upright) {
      others = true;
      return;
    }
    if (const auto pen = UprightCapsulePenetration(query, *c.upright)) {
      Penetration p;
      p.body = c.body;
      p.user = c.user;
      p.depth = pen->depth;
      p.normal = pen->normal;
      out.push_back(p);
    }
  });
  if (others)
    ProbeCapsule(
        w, radius, height, centre,
        [&](auto&& visit) { w.ForEachCandidate(lo, hi, filter, near, visit); }, out);
  if (out.size() > 1)
    std::sort(out.begin(), out.end(), [&w](const Penetration& x, const Penetration& y) {
      return w.Get(x.body)->desc.order < w.Get(y.body)->desc.order;
    });
}

}  // namespace engine::physics
