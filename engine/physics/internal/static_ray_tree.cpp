#include "engine/physics/internal/static_ray_tree.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine::physics {
namespace {

// Spreads the low 10 bits of v so that two zero bits follow each one.
uint32_t Spread(uint32_t v) {
  v &= 0x3ffu;
  v = (v | (v << 16)) & 0x030000ffu;
  v = (v | (v << 8)) & 0x0300f00fu;
  v = (v | (v << 4)) & 0x030c30c3u;
  v = (v | (v << 2)) & 0x09249249u;
  return v;
}

// 0..1023 across lo..hi; a value outside it (or not a number) goes to the nearer end.
uint32_t Cell(float v, float lo, float scale) {
  const float t = (v - lo) * scale;
  if (!(t >= 0.0f)) return 0;
  return t >= 1023.0f ? 1023u : static_cast<uint32_t>(t);
}

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// A node made as Bullet's tree makes its own, so that the tree can free it.
btDbvtNode* NewNode(btDbvtNode* parent) {
  auto* node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
  node->parent = parent;
  node->childs[0] = nullptr;
  node->childs[1] = nullptr;
  return node;
}

void* DataOf(uint32_t slot) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(slot) + 1);
}

}  // namespace

StaticRayTree::~StaticRayTree() {
  tree_.clear();
}

btDbvtNode* StaticRayTree::Make(btDbvtNode* parent, const std::vector<uint32_t>& order,
                                const std::vector<Leaf>& leaves, std::size_t begin, std::size_t end,
                                std::vector<btDbvtNode*>& nodes) {
  btDbvtNode* node = NewNode(parent);
  if (end - begin == 1) {
    const uint32_t i = order[begin];
    node->volume = btDbvtVolume::FromMM(leaves[i].lo, leaves[i].hi);
    node->data = DataOf(leaves[i].slot);
    nodes[i] = node;
    return node;
  }
  const std::size_t mid = begin + (end - begin) / 2;
  node->childs[0] = Make(node, order, leaves, begin, mid, nodes);
  node->childs[1] = Make(node, order, leaves, mid, end, nodes);
  Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
  return node;
}

void StaticRayTree::Build(const std::vector<Leaf>& leaves, std::vector<btDbvtNode*>& nodes) {
  tree_.clear();
  live_ = leaves.size();
  dead_ = 0;
  nodes.assign(leaves.size(), nullptr);
  if (leaves.empty()) return;
  // Leaves sorted along a curve through space (a Morton order of their centres), then halved
  // again and again: neighbours in space share subtrees, and the tree is as shallow as can be.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  std::vector<btVector3> centres(leaves.size());
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    centres[i] = (leaves[i].lo + leaves[i].hi) * 0.5f;
    if (!Finite(centres[i])) continue;
    lo.setMin(centres[i]);
    hi.setMax(centres[i]);
  }
  btVector3 scale(0, 0, 0);
  for (int a = 0; a < 3; ++a)
    if (hi[a] > lo[a]) scale[a] = 1023.0f / (hi[a] - lo[a]);
  std::vector<std::pair<uint32_t, uint32_t>> keyed(leaves.size());  // (code, leaf)
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const btVector3& c = centres[i];
    const uint32_t code = Spread(Cell(c.x(), lo.x(), scale.x())) << 2 |
                          Spread(Cell(c.y(), lo.y(), scale.y())) << 1 |
                          Spread(Cell(c.z(), lo.z(), scale.z()));
    keyed[i] = {code, static_cast<uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<uint32_t> order(leaves.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  tree_.m_root = Make(nullptr, order, leaves, 0, order.size(), nodes);
  tree_.m_leaves = static_cast<int>(leaves.size());
}

btDbvtNode* StaticRayTree::Insert(const Leaf& leaf) {
  ++live_;
  return tree_.insert(btDbvtVolume::FromMM(leaf.lo, leaf.hi), DataOf(leaf.slot));
}

void StaticRayTree::Kill(btDbvtNode* node) {
  if (!node || !node->data) return;
  node->data = nullptr;
  --live_;
  ++dead_;
}

}  // namespace engine::physics
