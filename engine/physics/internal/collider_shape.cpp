/*
 * Turns a collider's fields and its object's scale into a shape in world units, or into a reason
 * why there is none. ComputeWorldShape is the outer step: it reads the transform, has
 * ColliderShapes::Describe pick the routine for the collider's kind, then works out where the
 * shape lies. Each routine checks its inputs before it writes to the output, so a failure leaves
 * only the error text behind. Mesh colliders first need a mesh, and one built from listed vertices
 * is cached on the collider itself. ReadInputs stands apart from this path and copies the raw
 * fields for comparison.
 */
#include "engine/physics/internal/collider_shape.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/collider.h"
#include "engine/physics/internal/convex_hull.h"
#include "engine/scene/scene_object.h"

namespace engine::physics {
namespace {

std::string Vec(glm::vec3 v) {
  return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

// NaN and infinity fail here as well as zero and negatives, so no later size arithmetic starts
// from them.
bool Positive(float v) {
  return std::isfinite(v) && v > 0.0f;
}

// A scale of zero on an axis flattens the shape: no volume.
bool ScaleGivesVolume(glm::vec3 s, std::string& error) {
  // Negative scales pass, since a mirrored object still has volume; the callers take absolute
  // values before computing sizes.
  if (std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0.0f &&
      s.y != 0.0f && s.z != 0.0f)
    return true;
  error = "the object's scale " + Vec(s) + " leaves the shape without volume";
  return false;
}

bool DescribeBox(const BoxCollider& c, glm::vec3 scale, ShapeDesc& out, std::string& error) {
  if (!Positive(c.size.x) || !Positive(c.size.y) || !Positive(c.size.z)) {
    error = "size " + Vec(c.size) + " must be above zero on every axis";
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  out.kind = ShapeKind::Box;
  // Half of each scaled edge: size 2 under scale -3 gives a half extent of 3.
  out.halfExtents = glm::abs(c.size * scale) * 0.5f;
  return true;
}

bool DescribeSphere(const SphereCollider& c, glm::vec3 scale, ShapeDesc& out, std::string& error) {
  if (!Positive(c.radius)) {
    error = fmt::format("radius {} must be above zero", c.radius);
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  const glm::vec3 s = glm::abs(scale);
  out.kind = ShapeKind::Sphere;
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 2, -3)
  // becomes 1.5.
  out.radius = c.radius * std::max({s.x, s.y, s.z});
  return true;
}

bool DescribeCapsule(const CapsuleCollider& c, glm::vec3 scale, ShapeDesc& out,
                     std::string& error) {
  if (!Positive(c.radius)) {
    error = fmt::format("radius {} must be above zero", c.radius);
    return false;
  }
  // Zero is allowed, because the height is raised to at least the diameter below.
  if (!std::isfinite(c.height) || c.height < 0.0f) {
    error = fmt::format("height {} must not be below zero", c.height);
    return false;
  }
  if (c.direction < 0 || c.direction > 2) {
    error = fmt::format("direction {} must be 0 (X), 1 (Y) or 2 (Z)", c.direction);
    return false;
  }
  if (!ScaleGivesVolume(scale, error)) return false;
  const glm::vec3 s = glm::abs(scale);
  const int a = c.direction;
  // The two axes other than `a`, wrapping round: for direction 1 these are 2 and 0. The larger one
  // sets the radius.
  const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  out.kind = ShapeKind::Capsule;
  out.axis = a;
  out.radius = c.radius * across;
  // The height includes both caps, so it cannot be less than the diameter. With direction 1,
  // radius 0.5, height 1 and scale (3, 1, 1), the radius becomes 1.5 and the height 3, which is a
  // sphere.
  out.height = std::max(c.height * s[a], 2.0f * out.radius);
  return true;
}

// The capsule (radius + skinWidth margin) that stands for a mover in trigger tests.
bool DescribeMover(const CharacterMover& c, glm::vec3 scale, ShapeDesc& out, std::string& error) {
  if (!std::isfinite(c.radius) || c.radius <= 0.0f) {
    error = fmt::format("radius {} must be above zero", c.radius);
    return false;
  }
  if (!std::isfinite(c.height) || c.height < 0.0f) {
    error = fmt::format("height {} must not be below zero", c.height);
    return false;
  }
  const glm::vec3 s = glm::abs(scale);
  // The values are absolute, so infinities cannot cancel in the sum and one test catches a bad
  // axis. Unlike the other shapes, a zero on just one of X and Z is accepted, as the larger of
  // them sets the radius.
  if (!std::isfinite(s.x + s.y + s.z) || std::max(s.x, s.z) <= 0.0f || s.y <= 0.0f) {
    error = fmt::format("the object's scale ({}, {}, {}) leaves the capsule without volume",
                        scale.x, scale.y, scale.z);
    return false;
  }
  // Grown a little past the skin the mover keeps to surfaces, so that what it rests against
  // counts as touching.
  const float margin = 1.25f * std::max(c.skinWidth, 0.0f);
  out.kind = ShapeKind::Capsule;
  out.axis = 1;
  out.radius = c.radius * std::max(s.x, s.z) + margin;
  // The margin is added at both ends, which keeps the height at least twice the grown radius. At
  // scale 1, radius 0.5, height 2 and skin 0.08 give a margin of 0.1, a radius of 0.6 and a height
  // of 2.2.
  out.height = std::max(c.height * s.y, 2.0f * c.radius * std::max(s.x, s.z)) + 2.0f * margin;
  return true;
}

}  // namespace

namespace {

// A mesh collider's mesh: given from code, a named primitive, built from the listed vertices
// (kept while they do not change), or the one the lookup finds for the object.
struct MeshOf {
  static std::shared_ptr<const MeshData> Resolve(const MeshCollider& c,
                                                 const PhysicsWorld::MeshLookup* lookup,
                                                 std::string& error) {
    if (c.sharedMesh) return c.sharedMesh;
    if (!c.mesh.empty()) {
      auto found = FindPrimitiveMesh(c.mesh);
      if (!found)
        error = "mesh '" + c.mesh + "' is not one of cube, sphere, cylinder, capsule, quad, plane";
      return found;
    }
    // Once vertices are listed they decide the outcome: if they make no mesh, the lookup is not
    // tried.
    if (!c.vertices.empty()) return ColliderShapes::ListedMesh(c, error);
    if (lookup && *lookup)
      if (auto found = (*lookup)(c.object())) return found;
    error = "has no mesh (name a primitive in 'mesh' or list 'vertices')";
    return nullptr;
  }

  static bool Describe(const MeshCollider& c, glm::vec3 scale,
                       const PhysicsWorld::MeshLookup* lookup, ShapeDesc& out, std::string& error) {
    auto data = Resolve(c, lookup, error);
    if (!data) return false;
    // A trigger is treated as a hull even when `convex` is off; ListedMesh applies the same rule
    // and the two must agree.
    const bool hull = c.convex || c.isTrigger;
    // This counts points only: four is the fewest that can enclose a volume, though four in one
    // plane still pass here.
    if (hull ? data->vertices.size() < 4 : data->triangleCount() == 0) {
      error = hull ? "a convex mesh needs at least 4 vertices" : "the mesh has no triangles";
      return false;
    }
    if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z) ||
        scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
      error = fmt::format("the object's scale ({}, {}, {}) leaves the shape without volume",
                          scale.x, scale.y, scale.z);
      return false;
    }
    out.kind = hull ? ShapeKind::ConvexHull : ShapeKind::TriangleMesh;
    out.mesh = std::move(data);
    // The scale travels beside the mesh because the mesh data is shared and const, so its vertices
    // stay unscaled.
    out.meshScale = glm::abs(scale);
    return true;
  }
};

}  // namespace

std::shared_ptr<const MeshData> ColliderShapes::ListedMesh(const MeshCollider& c,
                                                           std::string& error) {
  const bool hull = c.convex || c.isTrigger;
  // The hull choice is part of the key, since the same vertices without triangles give a hull
  // surface in one case and a triangle list in the other.
  if (c.listed_ && c.listedVertices_ == c.vertices && c.listedTriangles_ == c.triangles &&
      c.listedHull_ == hull)
    return c.listed_;
  // Dropped before the checks, so after a failure nothing is cached and the next call gives the
  // reason again.
  c.listed_.reset();
  for (const glm::vec3& v : c.vertices) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      error = "a vertex is not a finite number";
      return nullptr;
    }
  }
  auto built = std::make_shared<MeshData>();
  built->vertices = c.vertices;
  if (c.triangles.empty() && hull) {
    // Only the points of a convex shape: its surface is their hull.
    auto surface = ConvexHullOf(c.vertices);
    if (!surface) {
      error = "the vertices span no volume";
      return nullptr;
    }
    built = std::make_shared<MeshData>(*surface);
  } else if (c.triangles.empty()) {
    // Each three vertices in a row form a triangle and a remainder is ignored: 7 vertices give 2
    // triangles. Adding to `i` rather than subtracting from the unsigned size avoids wrapping when
    // fewer than three are listed.
    for (uint32_t i = 0; i + 2 < c.vertices.size(); i += 3)
      built->indices.insert(built->indices.end(), {i, i + 1, i + 2});
  } else {
    if (c.triangles.size() % 3 != 0) {
      error = fmt::format("triangles lists {} indices, not a multiple of 3", c.triangles.size());
      return nullptr;
    }
    for (int32_t i : c.triangles) {
      if (i < 0 || static_cast<std::size_t>(i) >= c.vertices.size()) {
        error = fmt::format("triangle index {} is outside the {} vertices", i, c.vertices.size());
        return nullptr;
      }
      built->indices.push_back(static_cast<uint32_t>(i));
    }
  }
  // Mesh and key are stored together, and only after every check has passed.
  c.listed_ = std::move(built);
  c.listedVertices_ = c.vertices;
  c.listedTriangles_ = c.triangles;
  c.listedHull_ = hull;
  return c.listed_;
}

bool ColliderShapes::Describe(const Collider& c, glm::vec3 scale,
                              const PhysicsWorld::MeshLookup* lookup, ShapeDesc& out,
                              std::string& error) {
  switch (c.kind()) {
    case Collider::Kind::Box:
      return DescribeBox(static_cast<const BoxCollider&>(c), scale, out, error);
    case Collider::Kind::Sphere:
      return DescribeSphere(static_cast<const SphereCollider&>(c), scale, out, error);
    case Collider::Kind::Capsule:
      return DescribeCapsule(static_cast<const CapsuleCollider&>(c), scale, out, error);
    case Collider::Kind::Mesh:
      return MeshOf::Describe(static_cast<const MeshCollider&>(c), scale, lookup, out, error);
    case Collider::Kind::Character:
      return DescribeMover(static_cast<const CharacterMover&>(c), scale, out, error);
  }
  error = "is of no known shape";
  return false;
}

// Whatever a shape is computed from must be copied here, or a change to it would compare as equal;
// the mover's skin width is included because it sets the margin. The kind is not recorded, so
// compare only inputs read from the same collider.
bool ColliderShapes::ReadInputs(const Collider& c, ShapeInputs& out) {
  switch (c.kind()) {
    case Collider::Kind::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      out = {box.center, glm::vec4(box.size, 0.0f), 0, box.isTrigger};
      return true;
    }
    case Collider::Kind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      out = {sphere.center, glm::vec4(sphere.radius, 0.0f, 0.0f, 0.0f), 0, sphere.isTrigger};
      return true;
    }
    case Collider::Kind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      out = {capsule.center, glm::vec4(capsule.radius, capsule.height, 0.0f, 0.0f),
             capsule.direction, capsule.isTrigger};
      return true;
    }
    case Collider::Kind::Character: {
      const auto& mover = static_cast<const CharacterMover&>(c);
      out = {mover.center, glm::vec4(mover.radius, mover.height, mover.skinWidth, 0.0f), 0,
             mover.isTrigger};
      return true;
    }
    case Collider::Kind::Mesh:
      return false;
  }
  return false;
}

bool ComputeWorldShape(const Collider& collider, WorldShape& out, std::string& error) {
  const Transform& t = collider.transform();
  const glm::mat4 m = t.localToWorld();
  const glm::vec3 scale = t.lossyScale();
  out.shape = ShapeDesc{};
  // Without a physics world there is no lookup, and a mesh collider that has no mesh of its own
  // then fails.
  const PhysicsWorld* world = collider.engine().Get<PhysicsWorld>();
  if (!ColliderShapes::Describe(collider, scale, world ? &world->meshLookup() : nullptr, out.shape,
                                error))
    return false;
  const bool upright = collider.kind() == Collider::Kind::Character;
  // A mover's capsule stays upright however its object is turned, but its centre offset below
  // still follows the rotation.
  out.rotation = upright ? glm::quat(1, 0, 0, 0) : t.rotation();
  const glm::vec3 origin(m[3]);
  // The scale keeps its sign here, so mirroring moves the centre across: without rotation, centre
  // (1, 0, 0) under scale (-2, 1, 1) lies at -2 on X from the origin.
  out.position = origin + t.rotation() * (collider.center * scale);
  return true;
}

}  // namespace engine::physics
