#include "engine/physics/internal/upright_capsule.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

constexpr float kUpright = 1.0f - 1e-5f;
constexpr float kApproach = 1.1920929e-7f;  // the smallest closing speed that counts as moving in

bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

// The pair in the body's frame: the capsule's centre and motion there, and the Minkowski sum of
// the two, the box `grown` rounded by `rounding`.
struct Pair {
  const UprightBody& body;
  glm::vec3 grown;
  float rounding;
  Pair(const UprightCapsule& capsule, const UprightBody& b)
      : body(b), grown(b.core), rounding(b.radius + capsule.radius) {
    grown[b.k] += capsule.halfSegment;
  }
  glm::vec3 Local(glm::vec3 world) const { return LocalDir(world - body.origin); }
  glm::vec3 LocalDir(glm::vec3 world) const {
    return body.turned ? glm::transpose(body.toWorld) * world : world;
  }
  glm::vec3 World(glm::vec3 local) const { return body.turned ? body.toWorld * local : local; }
};

}  // namespace

std::optional<UprightBody> UprightBodyOf(const BodyDesc& body) {
  UprightBody f;
  f.origin = body.position;
  const ShapeDesc& s = body.shape;
  const float len = glm::length(body.rotation);
  const glm::quat q = len > 1e-6f ? body.rotation / len : glm::quat(1, 0, 0, 0);
  const glm::mat3 r = glm::mat3_cast(q);
  switch (s.kind) {
    case ShapeKind::Box: {
      const glm::vec3 h = glm::abs(s.halfExtents);
      if (!Positive(h.x) || !Positive(h.y) || !Positive(h.z)) return std::nullopt;
      int k = -1;
      for (int a = 0; a < 3; ++a)
        if (std::abs(r[a].y) > kUpright) k = a;
      if (k < 0) return std::nullopt;
      f.toWorld = r;
      f.turned = r != glm::mat3(1.0f);
      f.core = h;
      f.k = k;
      return f;
    }
    case ShapeKind::Sphere:
      if (!Positive(s.radius)) return std::nullopt;
      f.radius = s.radius;
      return f;
    case ShapeKind::Capsule: {
      if (!Positive(s.radius) || !std::isfinite(s.height)) return std::nullopt;
      if (s.axis < 0 || s.axis > 2 || std::abs(r[s.axis].y) <= kUpright) return std::nullopt;
      f.radius = s.radius;
      const float cylinder = s.height - 2.0f * s.radius;
      f.core.y = cylinder > 1e-6f ? 0.5f * cylinder : 0.0f;
      return f;
    }
    case ShapeKind::ConvexHull:
    case ShapeKind::TriangleMesh:
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

struct Closest {
  float distance = 0.0f;   // between the surfaces; below zero when they overlap
  glm::vec3 normal{0.0f};  // local, from the body toward the capsule
};

// Distance from the point `p` to the box `e` rounded by `rounding`. Kept inline: it runs for
// every body near every capsule sweep, and the caller mostly needs only part of the result.
[[gnu::always_inline]] inline Closest ClosestTo(glm::vec3 p, glm::vec3 e, float rounding) {
  const glm::vec3 q = glm::clamp(p, -e, e);
  const glm::vec3 d = p - q;
  const float out = glm::length(d);
  Closest c;
  if (out > 1e-7f) {
    c.distance = out - rounding;
    c.normal = d / out;
    return c;
  }
  // Inside the core box: out through the nearest face.
  int axis = 0;
  float gap = e.x - std::abs(p.x);
  for (int a = 1; a < 3; ++a)
    if (e[a] - std::abs(p[a]) < gap) {
      gap = e[a] - std::abs(p[a]);
      axis = a;
    }
  c.distance = -gap - rounding;
  c.normal = glm::vec3(0.0f);
  c.normal[axis] = p[axis] >= 0.0f ? 1.0f : -1.0f;
  return c;
}

// Earliest t in [0, 1] at which o + t d comes within `radius` of the segment along axis `a`
// through `c`, running from lo to hi on that axis. The ray starts outside.
bool RayAxisCapsule(glm::vec3 o, glm::vec3 d, int a, glm::vec3 c, float lo, float hi, float radius,
                    float& t) {
  const int i = (a + 1) % 3, j = (a + 2) % 3;
  float best = std::numeric_limits<float>::infinity();
  const float r2 = radius * radius;
  const float px = o[i] - c[i], pz = o[j] - c[j];
  const float qa = d[i] * d[i] + d[j] * d[j];
  if (qa > 1e-12f) {
    const float qb = px * d[i] + pz * d[j];
    const float qc = px * px + pz * pz - r2;
    const float disc = qb * qb - qa * qc;
    if (disc >= 0.0f) {
      const float tc = (-qb - std::sqrt(disc)) / qa;
      const float along = o[a] + tc * d[a];
      if (tc >= 0.0f && tc <= 1.0f && along >= lo && along <= hi) best = tc;
    }
  }
  const float dd = glm::dot(d, d);
  for (const float end : {lo, hi}) {
    glm::vec3 s = c;
    s[a] = end;
    const glm::vec3 m = o - s;
    const float b = glm::dot(m, d);
    const float cc = glm::dot(m, m) - r2;
    const float disc = b * b - dd * cc;
    if (disc < 0.0f || dd <= 1e-12f) continue;
    const float ts = (-b - std::sqrt(disc)) / dd;
    if (ts >= 0.0f && ts <= 1.0f) best = std::min(best, ts);
  }
  if (!(best <= 1.0f)) return false;
  t = best;
  return true;
}

// Earliest t in [0, 1] at which o + t d reaches the box `e` rounded by `rounding`. The ray
// starts outside it.
bool RayRoundedBox(glm::vec3 o, glm::vec3 d, glm::vec3 e, float rounding, float& t) {
  // The box grown by the rounding on every side holds the rounded box.
  const glm::vec3 big = e + rounding;
  float tmin = 0.0f, tmax = 1.0f;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(d[a]) < 1e-12f) {
      if (std::abs(o[a]) > big[a]) return false;
      continue;
    }
    float t0 = (-big[a] - o[a]) / d[a];
    float t1 = (big[a] - o[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    tmin = std::max(tmin, t0);
    tmax = std::min(tmax, t1);
    if (tmin > tmax) return false;
  }
  const glm::vec3 p = o + tmin * d;
  int outside = 0, count = 0;
  for (int a = 0; a < 3; ++a)
    if (p[a] < -e[a] || p[a] > e[a]) {
      outside |= 1 << a;
      ++count;
    }
  if (count <= 1) {  // a face: the grown box's surface is the rounded box's there
    t = tmin;
    return true;
  }
  // An edge or a corner: the rounded edges that meet there.
  glm::vec3 corner;
  for (int a = 0; a < 3; ++a) corner[a] = p[a] < 0.0f ? -e[a] : e[a];
  bool hit = false;
  float best = 1.0f;
  for (int a = 0; a < 3; ++a) {
    // The edge along `a` at this corner: along an axis the point is not beyond (edge case),
    // or along each axis (corner case).
    if (count == 2 && (outside & (1 << a)) != 0) continue;
    float ta;
    if (RayAxisCapsule(o, d, a, corner, -e[a], e[a], rounding, ta) && (!hit || ta < best)) {
      best = ta;
      hit = true;
    }
  }
  if (hit) t = best;
  return hit;
}

}  // namespace

std::optional<SweepContact> SweepUprightCapsule(const UprightCapsule& capsule, glm::vec3 motion,
                                                const UprightBody& body) {
  const Pair f(capsule, body);
  const glm::vec3 o = f.Local(capsule.centre);
  const glm::vec3 d = f.LocalDir(motion);
  const Closest start = ClosestTo(o, f.grown, f.rounding);
  // Not closing in along the nearest direction: convex shapes only draw apart from here. Nor
  // can a motion shorter than the gap close it.
  if (glm::dot(d, start.normal) >= -kApproach) return std::nullopt;
  if (start.distance > kTouchDistance && start.distance * start.distance > glm::dot(d, d))
    return std::nullopt;
  float t = 0.0f;
  if (start.distance > kTouchDistance && !RayRoundedBox(o, d, f.grown, f.rounding, t))
    return std::nullopt;
  const glm::vec3 at = o + t * d;
  const Closest there = t > 0.0f ? ClosestTo(at, f.grown, f.rounding) : start;
  // The body's surface point: on its core, nearest the capsule's core along the capsule's axis.
  glm::vec3 q = glm::clamp(at, -f.grown, f.grown);
  q[body.k] = std::clamp(q[body.k], -body.core[body.k], body.core[body.k]);
  const glm::vec3 local = q + there.normal * body.radius;
  SweepContact c;
  c.fraction = t;
  c.normal = glm::normalize(f.World(there.normal));
  c.point = body.origin + f.World(local);
  return c;
}

std::optional<std::optional<SweepContact>> SweepUprightCapsule(const UprightCapsule& capsule,
                                                               glm::vec3 motion,
                                                               const BodyDesc& body) {
  const std::optional<UprightBody> upright = UprightBodyOf(body);
  if (!upright) return std::nullopt;
  return SweepUprightCapsule(capsule, motion, *upright);
}

std::optional<CapsulePenetration> UprightCapsulePenetration(const UprightCapsule& capsule,
                                                            const UprightBody& body) {
  const Pair f(capsule, body);
  const glm::vec3 o = f.Local(capsule.centre);
  const Closest c = ClosestTo(o, f.grown, f.rounding);
  if (!(c.distance < 0.0f)) return std::nullopt;
  glm::vec3 q = glm::clamp(o, -f.grown, f.grown);
  q[body.k] = std::clamp(q[body.k], -body.core[body.k], body.core[body.k]);
  if (glm::length(o - glm::clamp(o, -f.grown, f.grown)) <= 1e-7f) {
    // The capsule's core is inside the body's core: the point is on the face it leaves by.
    for (int a = 0; a < 3; ++a)
      if (c.normal[a] != 0.0f) q[a] = c.normal[a] * body.core[a];
  }
  CapsulePenetration p;
  p.depth = -c.distance;
  p.normal = glm::normalize(f.World(c.normal));
  p.point = body.origin + f.World(q + c.normal * body.radius);
  return p;
}

bool UprightCapsuleOverlaps(const UprightCapsule& capsule, const UprightBody& body) {
  const Pair f(capsule, body);
  return ClosestTo(f.Local(capsule.centre), f.grown, f.rounding).distance < 0.0f;
}

std::optional<std::optional<CapsulePenetration>> UprightCapsulePenetration(
    const UprightCapsule& capsule, const BodyDesc& body) {
  const std::optional<UprightBody> upright = UprightBodyOf(body);
  if (!upright) return std::nullopt;
  return UprightCapsulePenetration(capsule, *upright);
}

bool UprightSidesSpan(const UprightBody& body, float halfSegment, float y0, float y1) {
  // Kept a little inside the span, where the caps of the grown shape are clearly further than
  // its sides.
  constexpr float kInside = 1e-3f;
  for (int a = 0; a < 3; ++a) {
    const glm::vec3 axis = body.toWorld[a];
    if (a == body.k ? axis.x != 0.0f || axis.z != 0.0f : axis.y != 0.0f) return false;
  }
  const float reach = body.core[body.k] + halfSegment - kInside;
  return y0 >= body.origin.y - reach && y1 <= body.origin.y + reach;
}

}  // namespace engine::physics
