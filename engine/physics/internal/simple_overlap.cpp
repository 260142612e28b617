/*
 * Decides overlap by closed-form geometry, picked from the two shape kinds. Spheres and boxes are
 * worked out here from their poses; a pair with a capsule goes to the upright capsule tests, which
 * read the two UprightBody forms instead of the descriptions. An empty result means undecided, not
 * apart, and `point` and `normal` count only when the result is true. The second entry answers
 * just yes or no for capsule pairs and must pick its case as the first does, or the two could
 * disagree.
 */
#include "engine/physics/internal/simple_overlap.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/internal/upright_capsule.h"

namespace engine::physics {
namespace {

// The world half extents of a box whose axes each map onto a world axis; empty otherwise.
std::optional<glm::vec3> AlignedHalfExtents(const BodyDesc& box) {
  // Column `col` is the box's own axis in world space, so its one entry near 1 names the world
  // axis it lies along. Half extents (1, 2, 3) turned a quarter about Y give (3, 2, 1).
  const glm::mat3 m = glm::mat3_cast(box.rotation);
  glm::vec3 h(0.0f);
  for (int col = 0; col < 3; ++col) {
    int axis = -1;
    for (int row = 0; row < 3; ++row) {
      const float v = std::abs(m[col][row]);
      if (v > 1.0f - 1e-5f)
        axis = row;
      else if (v > 1e-5f)
        return std::nullopt;
    }
    // Reached when the rotation holds NaN, which fails both comparisons above.
    if (axis < 0) return std::nullopt;
    h[axis] = box.shape.halfExtents[col];
  }
  return h;
}

bool SphereSphere(const BodyDesc& a, const BodyDesc& b, glm::vec3& point, glm::vec3& normal) {
  const glm::vec3 d = a.position - b.position;
  const float reach = a.shape.radius + b.shape.radius;
  const float dist2 = glm::dot(d, d);
  if (dist2 >= reach * reach) return false;
  const float dist = std::sqrt(dist2);
  // Coincident centres give no direction, so up is chosen rather than dividing by zero.
  normal = dist > 1e-6f ? d / dist : glm::vec3(0, 1, 0);
  point = b.position + normal * b.shape.radius;
  return true;
}

// Sphere `s` against box `box`; the normal points from the box toward the sphere.
bool SphereBox(const BodyDesc& s, const BodyDesc& box, glm::vec3& point, glm::vec3& normal) {
  // The conjugate undoes the rotation only for a unit quaternion.
  const glm::quat inv = glm::conjugate(box.rotation);
  const glm::vec3 local = inv * (s.position - box.position);
  const glm::vec3 h = box.shape.halfExtents;
  const glm::vec3 closest = glm::clamp(local, -h, h);
  const glm::vec3 d = local - closest;
  const float dist2 = glm::dot(d, d);
  const float r = s.shape.radius;
  // Zero means the clamp changed nothing: the centre is in the box or on its surface, and `d` has
  // no direction to normalise.
  if (dist2 > 0.0f) {
    if (dist2 >= r * r) return false;
    normal = box.rotation * (d / std::sqrt(dist2));
    point = box.position + box.rotation * closest;
    return true;
  }
  // The centre is inside: push out through the nearest face.
  const glm::vec3 gap = h - glm::abs(local);
  // With h (1, 2, 3) and local (0.5, 0, -2.8) the gaps are (0.5, 2, 0.2), so the sphere leaves
  // through the -Z face.
  int axis = 0;
  if (gap.y < gap[axis]) axis = 1;
  if (gap.z < gap[axis]) axis = 2;
  glm::vec3 n(0.0f);
  n[axis] = local[axis] >= 0.0f ? 1.0f : -1.0f;
  glm::vec3 face = local;
  face[axis] = n[axis] * h[axis];
  normal = box.rotation * n;
  point = box.position + box.rotation * face;
  return true;
}

bool BoxBox(const BodyDesc& a, glm::vec3 ha, const BodyDesc& b, glm::vec3 hb, glm::vec3& point,
            glm::vec3& normal) {
  const glm::vec3 d = a.position - b.position;
  // Both boxes lie along the world axes, so these three axes are enough to separate them. The
  // smallest overlap is the shortest way out and gives the normal.
  const glm::vec3 overlap = ha + hb - glm::abs(d);
  if (overlap.x <= 0.0f || overlap.y <= 0.0f || overlap.z <= 0.0f) return false;
  int axis = 0;
  if (overlap.y < overlap[axis]) axis = 1;
  if (overlap.z < overlap[axis]) axis = 2;
  normal = glm::vec3(0.0f);
  normal[axis] = d[axis] >= 0.0f ? 1.0f : -1.0f;
  const glm::vec3 lo = glm::max(a.position - ha, b.position - hb);
  const glm::vec3 hi = glm::min(a.position + ha, b.position + hb);
  // The middle of the region the boxes share.
  point = (lo + hi) * 0.5f;
  return true;
}

}  // namespace

std::optional<bool> SimpleOverlap(const BodyDesc& a, const UprightBody* uprightA, const BodyDesc& b,
                                  const UprightBody* uprightB, glm::vec3& point,
                                  glm::vec3& normal) {
  const ShapeKind ka = a.shape.kind, kb = b.shape.kind;
  if (ka == ShapeKind::Sphere && kb == ShapeKind::Sphere) return SphereSphere(a, b, point, normal);
  if (ka == ShapeKind::Sphere && kb == ShapeKind::Box) return SphereBox(a, b, point, normal);
  if (ka == ShapeKind::Box && kb == ShapeKind::Sphere) {
    const bool hit = SphereBox(b, a, point, normal);
    // SphereBox points the normal from `a`, the box, toward `b`; callers expect b toward a.
    normal = -normal;
    return hit;
  }
  if (ka == ShapeKind::Box && kb == ShapeKind::Box) {
    const auto ha = AlignedHalfExtents(a);
    const auto hb = AlignedHalfExtents(b);
    if (ha && hb) return BoxBox(a, *ha, b, *hb, point, normal);
    return std::nullopt;
  }
  // An upright capsule against a sphere, another upright capsule or a box standing upright.
  // An upright capsule's UprightBody is its core segment (along Y) rounded by its radius.
  if (ka == ShapeKind::Capsule && uprightA && uprightB) {
    // Two upright capsules also land here, with `a` as the capsule.
    const UprightCapsule capsule{uprightA->origin, uprightA->radius, uprightA->core.y};
    const auto pen = UprightCapsulePenetration(capsule, *uprightB);
    if (!pen) return false;
    normal = pen->normal;
    point = pen->point;
    return true;
  }
  if (kb == ShapeKind::Capsule && uprightB && uprightA) {
    const UprightCapsule capsule{uprightB->origin, uprightB->radius, uprightB->core.y};
    const auto pen = UprightCapsulePenetration(capsule, *uprightA);
    if (!pen) return false;
    // The deepest point of b, the capsule, inside a.
    normal = -pen->normal;
    // The flipped normal leads into `a`, so a depth of 0.2 moves the point 0.2 further inside it.
    point = pen->point + normal * pen->depth;
    return true;
  }
  // Left over are pairs such as a tilted capsule, which has no upright form.
  return std::nullopt;
}

std::optional<bool> SimpleOverlapOfCapsule(const BodyDesc& a, const UprightBody* uprightA,
                                           const BodyDesc& b, const UprightBody* uprightB) {
  const ShapeKind ka = a.shape.kind, kb = b.shape.kind;
  // The same choice of case as SimpleOverlap makes, for the capsule cases only.
  if (ka == ShapeKind::Sphere && (kb == ShapeKind::Sphere || kb == ShapeKind::Box))
    return std::nullopt;
  if (ka == ShapeKind::Box && (kb == ShapeKind::Sphere || kb == ShapeKind::Box))
    return std::nullopt;
  if (ka == ShapeKind::Capsule && uprightA && uprightB)
    return UprightCapsuleOverlaps({uprightA->origin, uprightA->radius, uprightA->core.y},
                                  *uprightB);
  // The roles swap as above, but with no normal to turn round.
  if (kb == ShapeKind::Capsule && uprightB && uprightA)
    return UprightCapsuleOverlaps({uprightB->origin, uprightB->radius, uprightB->core.y},
                                  *uprightA);
  return std::nullopt;
}

}  // namespace engine::physics
