#pragma once
// The boxes of static bodies in a tree for the rays, built in one go from all of them: a load
// of many static colliders costs a sort instead of one descent of a growing tree per body, and
// taking a body out only marks its leaf (the leaf goes at the next rebuild). Bodies added later
// one by one go in with a descent each. Internal to the collision world.
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

namespace engine::physics {

class StaticRayTree {
 public:
  struct Leaf {
    btVector3 lo, hi;
    uint32_t slot = 0;  // handed back to the ray's visitor
  };

  StaticRayTree() = default;
  ~StaticRayTree();
  StaticRayTree(const StaticRayTree&) = delete;
  StaticRayTree& operator=(const StaticRayTree&) = delete;

  // Replaces the whole tree by one over `leaves`; nodes[i] is then the leaf of leaves[i].
  void Build(const std::vector<Leaf>& leaves, std::vector<btDbvtNode*>& nodes);
  btDbvtNode* Insert(const Leaf& leaf);
  // The leaf is no longer visited; its node stays until the next Build.
  void Kill(btDbvtNode* node);

  std::size_t liveCount() const { return live_; }
  std::size_t deadCount() const { return dead_; }

  // Calls visit(slot) for each live leaf whose box the ray meets, as Bullet's ray tree test
  // does: the ray from `from` along the unit direction whose inverse is `inverse` (with its
  // `signs`), up to `length`.
  template <class Visit>
  void RayTest(const btVector3& from, const btVector3& to, const btVector3& inverse,
               unsigned int signs[3], btScalar length, Visit&& visit) const {
    struct Policy final : btDbvt::ICollide {
      explicit Policy(Visit& v) : visit(v) {}
      void Process(const btDbvtNode* leaf) override {
        if (leaf->data) visit(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(leaf->data) - 1));
      }
      Visit& visit;
    } policy(visit);
    const btVector3 none(0, 0, 0);
    tree_.rayTestInternal(tree_.m_root, from, to, inverse, signs, length, none, none, stack_,
                          policy);
  }

 private:
  btDbvtNode* Make(btDbvtNode* parent, const std::vector<uint32_t>& order,
                   const std::vector<Leaf>& leaves, std::size_t begin, std::size_t end,
                   std::vector<btDbvtNode*>& nodes);

  btDbvt tree_;
  mutable btAlignedObjectArray<const btDbvtNode*> stack_;
  std::size_t live_ = 0, dead_ = 0;
};

}  // namespace engine::physics
