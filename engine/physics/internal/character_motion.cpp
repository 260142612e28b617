#include "engine/physics/internal/character_motion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace engine::physics {
namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr int kMaxSlides = 4;
constexpr int kRecoverPasses = 4;
constexpr float kTiny = 1e-5f;
constexpr float kNearSlack = 0.05f;  // [Units: world units] room for being pushed out

bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Attempt {
  glm::vec3 centre{0.0f};
  uint8_t flags = kCollidedNone;
  bool blocked = false;   // the sideways motion met a wall
  bool accepted = true;   // false: a step that climbed too high or onto steep ground
  float progress = 0.0f;  // horizontal distance covered
};

class Mover {
 public:
  Mover(const CollisionWorld& world, const CapsuleMotion& m, glm::vec3 centre, glm::vec3 delta,
        NearBodies* scratch)
      : world_(world), m_(m), near_(scratch ? *scratch : own_) {
    filter_ = m.filter;
    filter_.hitTriggers = false;
    skin_ = std::max(m.skinWidth, 1e-4f);
    cosLimit_ =
        std::isnan(m.slopeLimitCosine) ? CosineOfSlopeLimit(m.slopeLimit) : m.slopeLimitCosine;
    // One broadphase search for the sweeps of the move: the capsule's box grown by as far as
    // the walk, the fall, a step up, the snap to the ground and the skins take it. A sweep
    // reaching further (after a long push out) searches the broadphase itself.
    const float across = glm::length(glm::vec2(delta.x, delta.z)) + 3.0f * skin_ + kNearSlack;
    const float down =
        std::max(-delta.y, 0.0f) + std::max(m.stepOffset, 0.0f) + 4.0f * skin_ + kNearSlack;
    const float up = std::max(delta.y, 0.0f) + std::max(m.stepOffset, 0.0f) + skin_ + kNearSlack;
    const glm::vec3 half(m.radius + across, 0.5f * m.height, m.radius + across);
    world_.GatherNear(centre - half - glm::vec3(0, down, 0), centre + half + glm::vec3(0, up, 0),
                      filter_, near_);
  }

  // Pushes the capsule out of what it penetrates (something moved into it, or it was placed
  // inside), deepest first.
  glm::vec3 Recover(glm::vec3 pos) const {
    for (int pass = 0; pass < kRecoverPasses; ++pass) {
      std::vector<Penetration>& pens = near_.overlaps;
      world_.OverlapCapsule(m_.radius, m_.height, pos, filter_, pens, &near_);
      if (pens.empty()) break;
      auto deepest = std::max_element(
          pens.begin(), pens.end(), [](const auto& a, const auto& b) { return a.depth < b.depth; });
      pos += deepest->normal * (deepest->depth + 1e-3f);
    }
    return pos;
  }

  // True when a try raised by up to the step height cannot get further than one that is not:
  // everything the sideways part may meet stands upright over both heights (walls, other
  // characters) or lies wholly below or above, so the raised capsule slides exactly as the
  // other did.
  bool StepCannotGetFurther(glm::vec3 start, glm::vec3 delta) const {
    const float reach = glm::length(glm::vec2(delta.x, delta.z)) + skin_;
    const float rise = std::max(delta.y, 0.0f) + std::max(m_.stepOffset, 0.0f);
    return world_.SidewaysAlike(m_.radius, m_.height, start, reach, rise, near_);
  }

  // The height of the ground the capsule stands on (the highest point it rests on), if any.
  std::optional<float> GroundHeight(glm::vec3 pos) const {
    auto g =
        world_.SweepCapsule(m_.radius, m_.height, pos, pos - kUp * (3.0f * skin_), filter_, &near_);
    if (!g || g->normal.y <= 1e-3f) return std::nullopt;
    return g->point.y;
  }

  // One try at the move. `step` raises the capsule by the step height before the sideways
  // part and lowers it again after; `snap` lets it follow ground up to stepOffset below.
  // `groundY` is the height of the ground at the start, against which a step is measured.
  Attempt Run(glm::vec3 start, glm::vec3 delta, float step, bool snap, float groundY = 0.0f) const {
    Attempt out;
    glm::vec3 pos = start;

    // 1. Up: the rising part of the motion, plus the step height.
    const float ascend = std::max(delta.y, 0.0f);
    float stepUsed = 0.0f;
    if (ascend + step > kTiny) {
      std::optional<Hit> hit;
      const float moved = Travel(pos, kUp, ascend + step, hit);
      if (hit) out.flags |= kCollidedAbove;
      pos.y += moved;
      stepUsed = std::max(moved - ascend, 0.0f);
    }

    // 2. Sideways, sliding along what is hit. A surface is a wall when it is too steep, or when
    // it is touched higher above the capsule's foot (as it was before any step) than a step.
    const glm::vec3 wanted(delta.x, 0.0f, delta.z);
    glm::vec3 remaining = wanted;
    for (int i = 0; i < kMaxSlides; ++i) {
      const float len = glm::length(remaining);
      if (len <= kTiny) break;
      const glm::vec3 dir = remaining / len;
      std::optional<Hit> hit;
      const float moved = Travel(pos, dir, len, hit);
      pos += dir * moved;
      if (!hit) break;
      remaining = dir * (len - moved);
      glm::vec3 n = hit->normal;
      const float foot = pos.y - 0.5f * m_.height - stepUsed;
      const bool wall = n.y < cosLimit_ - 1e-4f || hit->point.y - foot > m_.stepOffset + 1e-4f;
      if (wall) {
        out.flags |= kCollidedSides;
        out.blocked = true;
        n.y = 0.0f;
        if (glm::length(n) < 1e-4f) break;
        n = glm::normalize(n);
      }
      remaining -= glm::dot(remaining, n) * n;
      if (glm::dot(remaining, wanted) <= kTiny) break;  // never turn back against the motion
    }

    // 3. Down: the falling part of the motion and the step height, reaching a little further
    // (and up to stepOffset further when snapping) so that ground just below is found and
    // stood on rather than floated over.
    const float descend = std::max(-delta.y, 0.0f) + stepUsed;
    const float reach = descend + (snap ? std::max(m_.stepOffset, 0.0f) : 0.0f) + 2.0f * skin_;
    std::optional<Hit> ground =
        world_.SweepCapsule(m_.radius, m_.height, pos, pos - kUp * reach, filter_, &near_);
    // Snapping follows walkable ground only: rolling down over the rim of a ledge is falling.
    if (ground && ground->distance - skin_ > descend + 1e-4f &&
        ground->normal.y < cosLimit_ - 1e-4f)
      ground.reset();
    if (ground) {
      // Closer than the skin (after sliding over a rim): lift back to it.
      pos.y -= ground->distance - skin_;
      out.flags |= ground->normal.y > 1e-3f ? kCollidedBelow : kCollidedSides;
    } else {
      pos.y -= descend;
    }

    // A step is kept only if it climbed no more than stepOffset onto walkable ground (or onto
    // the rim of walkable ground): measured from the ground left to the ground touched, so
    // that standing on a rim does not let the next step climb further.
    if (stepUsed > 0.0f && ground) {
      const float rise = ground->point.y - groundY;
      const bool walkable =
          ground->normal.y >= cosLimit_ - 1e-4f || EdgeOfWalkable(*ground, wanted);
      if (rise > m_.stepOffset + 1e-3f || !walkable) out.accepted = false;
    }
    out.centre = pos;
    out.progress = glm::length(glm::vec2(pos.x - start.x, pos.z - start.z));
    return out;
  }

 private:
  // How far the capsule can go from `pos` along unit `dir`, up to `len`, stopping one skin
  // short of the first surface (which also catches surfaces just past the end of the motion).
  float Travel(glm::vec3 pos, glm::vec3 dir, float len, std::optional<Hit>& hit) const {
    hit =
        world_.SweepCapsule(m_.radius, m_.height, pos, pos + dir * (len + skin_), filter_, &near_);
    if (!hit) return len;
    return std::clamp(hit->distance - skin_, 0.0f, len);
  }

  // The down sweep may land on the rim of a step, where the contact normal leans like a slope.
  // A short ray just past the rim tells a walkable top from a steep face.
  bool EdgeOfWalkable(const Hit& ground, glm::vec3 wanted) const {
    const float len = glm::length(wanted);
    if (len <= kTiny) return false;
    const glm::vec3 origin = ground.point + wanted / len * 0.02f + kUp * 0.05f;
    auto top = world_.Raycast(origin, -kUp, 0.15f, filter_);
    return top && top->normal.y >= cosLimit_ - 1e-4f;
  }

  const CollisionWorld& world_;
  const CapsuleMotion& m_;
  QueryFilter filter_;
  NearBodies own_;  // used when the caller gives no scratch
  NearBodies& near_;
  float skin_ = 0.08f;
  float cosLimit_ = 0.7f;
};

}  // namespace

float CosineOfSlopeLimit(float slopeLimit) {
  return std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
}

MotionResult MoveCapsule(const CollisionWorld& world, const CapsuleMotion& motion, glm::vec3 centre,
                         glm::vec3 delta, NearBodies* scratch) {
  MotionResult result;
  result.centre = centre;
  if (!Finite(centre) || !Finite(delta) || !(motion.radius > 0.0f)) return result;
  const Mover mover(world, motion, centre, delta, scratch);
  const glm::vec3 start = mover.Recover(centre);
  const bool walking = glm::length(glm::vec2(delta.x, delta.z)) > kTiny && delta.y <= kTiny;
  const bool onGround = motion.wasGrounded && walking;
  Attempt attempt = mover.Run(start, delta, 0.0f, onGround);
  // Blocked while walking on the ground: try stepping up onto what blocked it.
  if (attempt.blocked && onGround && motion.stepOffset > 0.0f &&
      !mover.StepCannotGetFurther(start, delta)) {
    if (const std::optional<float> groundY = mover.GroundHeight(start)) {
      const Attempt stepped = mover.Run(start, delta, motion.stepOffset, true, *groundY);
      if (stepped.accepted && stepped.progress > attempt.progress + 1e-4f) attempt = stepped;
    }
  }
  result.centre = attempt.centre;
  result.flags = attempt.flags;
  return result;
}

}  // namespace engine::physics
