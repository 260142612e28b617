/*
 * Finds where a ray first enters a box, sphere or capsule by solving for the distance directly.
 * RaySimpleBody picks the test by shape kind, and the box and capsule tests turn the ray into the
 * body's own frame, where the shape is axis-aligned. A rotation keeps lengths, so a distance found
 * there holds in the world too and only the normal is turned back. Unusable sizes give the same
 * empty outer result as a hull or mesh, not a miss.
 */
#include "engine/physics/internal/simple_ray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

namespace engine::physics {
namespace {

using Result = std::optional<std::optional<RayContact>>;

bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

glm::quat Unit(glm::quat q) {
  const float len = glm::length(q);
  return len > 1e-6f ? q / len : glm::quat(1, 0, 0, 0);
}

// The braces make a filled outer value with an empty inner one; std::nullopt here would instead
// say that the shape is not handled.
Result Miss() {
  return std::optional<RayContact>{};
}

// Entry of the ray o + t d (0 < t <= length) into the sphere at c of radius r.
std::optional<float> EnterSphere(glm::vec3 o, glm::vec3 d, glm::vec3 c, float r, float length) {
  const glm::vec3 m = o - c;
  const float b = glm::dot(m, d);
  const float cc = glm::dot(m, m) - r * r;
  if (cc <= 0.0f) return std::nullopt;  // starts inside or on it
  // With d of unit length the entry solves t*t + 2bt + cc = 0. For m = (-5, 0, 0), d = (1, 0, 0)
  // and r = 1: b = -5, cc = 24, disc = 1, t = 4.
  const float disc = b * b - cc;
  if (b >= 0.0f || disc < 0.0f) return std::nullopt;
  const float t = -b - std::sqrt(disc);
  if (!(t > 0.0f) || t > length) return std::nullopt;
  return t;
}

Result Box(const BodyDesc& body, glm::vec3 o, glm::vec3 d, float length) {
  const glm::vec3 h = glm::abs(body.shape.halfExtents);
  if (!Positive(h.x) || !Positive(h.y) || !Positive(h.z)) return std::nullopt;
  const glm::quat q = Unit(body.rotation);
  const glm::quat inv = glm::conjugate(q);
  const glm::vec3 lo = inv * (o - body.position);
  const glm::vec3 ld = inv * d;
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int axis = 0;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(ld[a]) < 1e-12f) {
      if (std::abs(lo[a]) > h[a]) return Miss();
      continue;
    }
    float t0 = (-h[a] - lo[a]) / ld[a];
    float t1 = (h[a] - lo[a]) / ld[a];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = a;
    }
    leave = std::min(leave, t1);
  }
  // The ray is in the box from its last entry between a pair of faces to its first exit. An entry
  // at or before 0 means a start inside or on the box, or a box behind.
  if (enter > leave || !(enter > 0.0f) || enter > length) return Miss();
  glm::vec3 n(0.0f);
  n[axis] = ld[axis] > 0.0f ? -1.0f : 1.0f;
  return std::optional<RayContact>{RayContact{enter, q * n}};
}

Result Sphere(const BodyDesc& body, glm::vec3 o, glm::vec3 d, float length) {
  const float r = body.shape.radius;
  if (!Positive(r)) return std::nullopt;
  const auto t = EnterSphere(o, d, body.position, r, length);
  if (!t) return Miss();
  return std::optional<RayContact>{RayContact{*t, glm::normalize(o + *t * d - body.position)}};
}

Result Capsule(const BodyDesc& body, glm::vec3 o, glm::vec3 d, float length) {
  const ShapeDesc& s = body.shape;
  if (!Positive(s.radius) || !std::isfinite(s.height) || s.axis < 0 || s.axis > 2)
    return std::nullopt;
  const float r = s.radius;
  const float cylinder = s.height - 2.0f * r;
  // The height counts both round ends: height 2 and radius 0.5 leave half = 0.5. At height 2r or
  // less the capsule is a sphere.
  const float half = cylinder > 1e-6f ? 0.5f * cylinder : 0.0f;
  const glm::quat q = Unit(body.rotation);
  const glm::quat inv = glm::conjugate(q);
  const glm::vec3 lo = inv * (o - body.position);
  const glm::vec3 ld = inv * d;
  const int a = s.axis, i = (a + 1) % 3, j = (a + 2) % 3;
  // Starting inside or on it: no contact.
  glm::vec3 nearest(0.0f);
  nearest[a] = std::clamp(lo[a], -half, half);
  if (glm::dot(lo - nearest, lo - nearest) <= r * r) return Miss();
  float best = std::numeric_limits<float>::infinity();
  glm::vec3 normal(0.0f);
  const float qa = ld[i] * ld[i] + ld[j] * ld[j];
  if (qa > 1e-12f) {
    const float qb = lo[i] * ld[i] + lo[j] * ld[j];
    const float qc = lo[i] * lo[i] + lo[j] * lo[j] - r * r;
    const float disc = qb * qb - qa * qc;
    if (disc >= 0.0f) {
      const float t = (-qb - std::sqrt(disc)) / qa;
      const glm::vec3 p = lo + t * ld;
      // The side is solved as an endless cylinder, so a hit counts only along the core's length;
      // past it the end spheres decide.
      if (t > 0.0f && t <= length && p[a] >= -half && p[a] <= half) {
        best = t;
        normal = p;
        normal[a] = 0.0f;
      }
    }
  }
  // Entering an end sphere within the cylinder cannot come before entering the side, so the
  // smallest distance is the first contact.
  for (const float end : {-half, half}) {
    glm::vec3 c(0.0f);
    c[a] = end;
    if (const auto t = EnterSphere(lo, ld, c, r, length); t && *t < best) {
      best = *t;
      normal = lo + *t * ld - c;
    }
  }
  if (!(best <= length)) return Miss();
  return std::optional<RayContact>{RayContact{best, q * glm::normalize(normal)}};
}

}  // namespace

std::optional<std::optional<RayContact>> RaySimpleBody(const BodyDesc& body, glm::vec3 origin,
                                                       glm::vec3 dir, float length) {
  switch (body.shape.kind) {
    case ShapeKind::Box:
      return Box(body, origin, dir, length);
    case ShapeKind::Sphere:
      return Sphere(body, origin, dir, length);
    case ShapeKind::Capsule:
      return Capsule(body, origin, dir, length);
    case ShapeKind::ConvexHull:
    case ShapeKind::TriangleMesh:
      break;
  }
  return std::nullopt;
}

}  // namespace engine::physics
