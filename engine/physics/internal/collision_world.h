#pragma once
// The collision world behind PhysicsWorld: shapes at poses, layers, overlap tracking, rays and
// capsule sweeps, over Bullet's collision detection (no dynamics). It knows nothing of scene
// objects, so it can be driven and tested on its own; PhysicsWorld maps colliders onto it.
//
// Step() finds what overlaps now and compares it with the previous step:
//   - a pair is tracked when at least one body is a trigger (trigger pair), or both are solid and
//     at least one is kinematic or a character (contact pair); two static solids never meet;
//   - bodies that share a non-zero owner never meet, nor do layers the matrix keeps apart;
//   - a pair that starts overlapping gives TriggerEnter / CollisionEnter, a trigger pair that
//     stops gives TriggerExit; a removed body's pairs end silently (no exit for either side);
//   - events come exits first, then entries, each in order of the pair's (order, order) keys.
// Only bodies whose pose or shape changed are re-tested, so a step over a still scene is cheap.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/primitive_mesh.h"
#include "engine/physics/internal/layer_matrix.h"
#include "engine/physics/internal/upright_body.h"

namespace engine::physics {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, ConvexHull, TriangleMesh };

// A shape in world units: the caller applies the object's scale, except for meshes.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 halfExtents{0.5f};           // Box [Limit: > 0]
  float radius = 0.5f;                   // Sphere, Capsule [Limit: > 0]
  float height = 2.0f;                   // Capsule, end to end with the caps [Limit: >= 2 radius]
  int axis = 1;                          // Capsule axis in the body's frame: 0 X, 1 Y, 2 Z
  std::shared_ptr<const MeshData> mesh;  // ConvexHull, TriangleMesh
  glm::vec3 meshScale{1.0f};             // applied to the mesh vertices
  friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

enum class Motion : uint8_t { Static, Kinematic, Character };

struct BodyDesc {
  ShapeDesc shape;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  int layer = 0;
  bool trigger = false;
  Motion motion = Motion::Static;
  uint64_t order = 0;  // stable sort key of events (creation order); unique per body
  uint32_t owner = 0;  // bodies with the same non-zero owner never meet (one body's colliders)
  uint32_t user = 0;   // caller's data, handed back in events and hits
};

struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no body
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const BodyId&, const BodyId&) = default;
};

enum class EventKind : uint8_t { TriggerExit, TriggerEnter, CollisionEnter };

struct ContactEvent {
  EventKind kind = EventKind::TriggerEnter;
  BodyId a, b;  // a has the lower order key
  uint32_t userA = 0, userB = 0;
  glm::vec3 point{0.0f};   // deepest contact (world)
  glm::vec3 normal{0.0f};  // points from b toward a
};

struct Hit {
  BodyId body;
  uint32_t user = 0;
  float distance = 0.0f;  // along the ray or sweep [Units: world units]
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // surface normal of the body hit
};

struct QueryFilter {
  uint32_t layerMask = ~0u;  // layers that can be hit
  bool hitTriggers = true;
  uint32_t ignoreOwner = 0;                   // bodies of this non-zero owner are skipped
  std::function<bool(uint32_t user)> ignore;  // optional: true skips the body
};

struct Penetration {
  BodyId body;
  uint32_t user = 0;
  glm::vec3 normal{0.0f};  // direction that pushes the query shape out
  float depth = 0.0f;      // [Units: world units] > 0
};

// The bodies a filter accepts whose boxes meet a box, gathered once for the several sweeps and
// overlap tests of one character move. Queries reaching outside the box search the whole world
// as usual. Valid while no body is added, removed or changed.
class NearBodies {
 public:
  std::size_t size() const { return count_; }
  // Room for the overlap tests of a move, kept from move to move.
  std::vector<Penetration> overlaps;

 private:
  friend class CollisionWorld;
  // What the queries read of a gathered body, side by side: its box first (the first test),
  // then what the exact tests of the simple kinds need, so that a query over the gathered
  // bodies does not go back to the bodies themselves.
  struct Shape {
    glm::vec3 lo, hi;
    uint64_t order = 0;
    BodyId body;
    uint32_t user = 0;
    bool simple = false;  // `upright` holds the body's upright form; else Bullet tests it
    UprightBody upright;
  };
  // The gathered bodies, the first `count_` of `shapes_`: the room beyond is kept as it is from
  // gather to gather, so that filling it writes each field once.
  std::span<const Shape> shapes() const { return {shapes_.data(), count_}; }
  glm::vec3 lo_{0.0f}, hi_{0.0f};
  std::vector<Shape> shapes_;
  std::size_t count_ = 0;
  bool gathered_ = false;
};

class CollisionWorld {
 public:
  CollisionWorld();
  ~CollisionWorld();
  CollisionWorld(const CollisionWorld&) = delete;
  CollisionWorld& operator=(const CollisionWorld&) = delete;

  LayerMatrix& layers();
  const LayerMatrix& layers() const;

  // A shape that cannot be built (zero size, empty mesh) gives no body.
  BodyId Add(const BodyDesc& desc);
  void Remove(BodyId id);  // its overlaps end silently
  bool IsValid(BodyId id) const;
  const BodyDesc* Find(BodyId id) const;
  std::size_t bodyCount() const;

  // Changes that keep the body's pairs. Trigger, motion and owner are fixed: remove and re-add.
  void SetPose(BodyId id, glm::vec3 position, glm::quat rotation);
  bool SetShape(BodyId id, const ShapeDesc& shape);  // false (body unchanged) when unbuildable
  void SetLayer(BodyId id, int layer);

  // Updates the broadphase for what moved, tests the pairs and appends the changes to `out`.
  // A trigger pair noted as passed through since the last step, and that overlaps neither at
  // the last step nor now, gets an enter and an exit, after the other changes.
  void Step(std::vector<ContactEvent>& out);
  // Notes that `mover` met `other` somewhere along a move between two steps.
  void NotePassedThrough(BodyId mover, BodyId other);
  std::size_t trackedPairCount() const;  // pairs overlapping after the last step

  // Nearest hit along the ray within maxDistance (direction need not be unit length).
  std::optional<Hit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                             const QueryFilter& filter) const;
  // Every body on the ray, once each at its nearest hit, nearest first.
  std::vector<Hit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                              const QueryFilter& filter) const;
  // The same into `out` (emptied first), which keeps its room from call to call.
  void RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                  const QueryFilter& filter, std::vector<Hit>& out) const;
  // First hit of an upright (Y axis) capsule swept from `from` to `to` (centres). A body the
  // capsule already touches counts only when the motion goes into it. With `near`, the bodies
  // gathered there (by the same filter) are searched instead of the whole world.
  std::optional<Hit> SweepCapsule(float radius, float height, glm::vec3 from, glm::vec3 to,
                                  const QueryFilter& filter,
                                  const NearBodies* near = nullptr) const;
  // Bodies that an upright capsule at `centre` penetrates, with the push out of each.
  std::vector<Penetration> OverlapCapsule(float radius, float height, glm::vec3 centre,
                                          const QueryFilter& filter,
                                          const NearBodies* near = nullptr) const;
  // The same into `out` (emptied first), which keeps its room from call to call.
  void OverlapCapsule(float radius, float height, glm::vec3 centre, const QueryFilter& filter,
                      std::vector<Penetration>& out, const NearBodies* near = nullptr) const;
  // True when sideways sweeps of an upright capsule within `reach` (horizontally) of `centre`
  // meet the bodies gathered in `near` alike at every centre height from centre.y up to
  // centre.y + rise: each body that could be met there stands upright over all those heights
  // (an upright box, capsule or sphere) or lies wholly below or above them. False when that
  // region reaches beyond the gathered box.
  bool SidewaysAlike(float radius, float height, glm::vec3 centre, float reach, float rise,
                     const NearBodies& near) const;
  // Gathers into `out` the bodies `filter` accepts whose boxes meet the box lo..hi.
  void GatherNear(glm::vec3 lo, glm::vec3 hi, const QueryFilter& filter, NearBodies& out) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
