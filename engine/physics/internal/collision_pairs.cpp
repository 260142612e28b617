#include <algorithm>
#include <iterator>

#include "engine/physics/internal/collision_world_impl.h"
#include "engine/physics/internal/simple_overlap.h"

namespace engine::physics {

bool CollisionWorld::Impl::Overlaps(const btCollisionObject* o0, const btCollisionObject* o1,
                                    glm::vec3& point, glm::vec3& normal) {
  btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1,
                              -1);
  btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1,
                              -1);
  // Made for the one test and given back: the dispatcher keeps algorithms and their contact
  // manifolds in pools, so this costs no heap.
  btCollisionAlgorithm* algorithm =
      dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!algorithm) return false;
  btManifoldResult result(&w0, &w1);
  algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
  manifolds.resize(0);
  algorithm->getAllContactManifolds(manifolds);
  float deepest = 0.0f;
  bool found = false;
  for (int i = 0; i < manifolds.size(); ++i) {
    const btPersistentManifold* m = manifolds[i];
    const bool swapped = m->getBody0() != o0;
    for (int c = 0; c < m->getNumContacts(); ++c) {
      const btManifoldPoint& cp = m->getContactPoint(c);
      const float dist = cp.getDistance();
      if (dist < 0.0f && (!found || dist < deepest)) {
        found = true;
        deepest = dist;
        // normalWorldOnB points from the manifold's body1 toward body0.
        normal = ToGlm(swapped ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB);
        point = ToGlm(swapped ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
      }
    }
  }
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return found;
}

void CollisionWorld::Impl::TestPair(const Slot* s0, const Slot* s1) {
  const PairKind kind = KindOf(s0->desc, s1->desc);
  if (kind == PairKind::None || !layers.Collides(s0->desc.layer, s1->desc.layer)) return;
  if (s0->desc.order > s1->desc.order) std::swap(s0, s1);
  PairState state;
  state.orderA = s0->desc.order;
  state.orderB = s1->desc.order;
  state.a = {static_cast<uint32_t>(s0 - slots.data()), s0->generation};
  state.b = {static_cast<uint32_t>(s1 - slots.data()), s1->generation};
  state.kind = kind;
  const UprightBody* up0 = s0->upright ? &*s0->upright : nullptr;
  const UprightBody* up1 = s1->upright ? &*s1->upright : nullptr;
  // A contact pair's point and normal are carried only by the event of its first overlap:
  // where the overlap alone can be found for less, they are worked out for that event only.
  if (kind == PairKind::Contact) {
    if (const std::optional<bool> touching = SimpleOverlapOfCapsule(s0->desc, up0, s1->desc, up1)) {
      if (*touching) {
        state.contactKnown = false;
        current.push_back(state);
      }
      return;
    }
  }
  const std::optional<bool> simple =
      SimpleOverlap(s0->desc, up0, s1->desc, up1, state.point, state.normal);
  if (simple ? *simple : Overlaps(s0->object.get(), s1->object.get(), state.point, state.normal))
    current.push_back(state);
}

void CollisionWorld::Impl::FillContact(PairState& p) {
  const Slot* s0 = Get(p.a);
  const Slot* s1 = Get(p.b);
  if (!s0 || !s1) return;
  SimpleOverlap(s0->desc, s0->upright ? &*s0->upright : nullptr, s1->desc,
                s1->upright ? &*s1->upright : nullptr, p.point, p.normal);
  p.contactKnown = true;
}

void CollisionWorld::Impl::TestPairsOf(uint32_t index, bool allSources) {
  const Slot& source = slots[index];
  grid.ForEachNear(ToGlm(source.lo), ToGlm(source.hi), [&](uint32_t other) {
    if (other == index) return;
    const Slot& s1 = slots[other];
    // A pair of two sources is tested once, from the earlier slot.
    if (!s1.live || (other < index && (allSources || s1.dirty))) return;
    TestPair(&source, &s1);
  });
}

void CollisionWorld::Impl::TestChangedPairsOf(uint32_t index) {
  const Slot& source = slots[index];
  grid.ForEachNear(ToGlm(source.lo), ToGlm(source.hi), [&](uint32_t other) {
    if (other == index) return;
    const Slot& s1 = slots[other];
    if (!s1.live || (!source.dirty && !s1.dirty)) return;
    // A pair of two such bodies is tested once, from the earlier slot.
    if (other < index && MeetsStatics(s1.desc)) return;
    TestPair(&source, &s1);
  });
}

void CollisionWorld::NotePassedThrough(BodyId mover, BodyId other) {
  if (mover == other || !impl_->Get(mover) || !impl_->Get(other)) return;
  impl_->passed.emplace_back(mover, other);
}

void CollisionWorld::Step(std::vector<ContactEvent>& out) {
  Impl& w = *impl_;
  const bool layersChanged = w.layers.version() != w.layersSeen;
  // Static bodies added since the last step go into their ray tree here rather than at the
  // first ray after it.
  w.PlaceStatics();
  // Bodies removed since they were listed leave the list now (removal does not search it).
  std::erase_if(w.dirtyList, [&w](uint32_t index) {
    Impl::Slot& s = w.slots[index];
    if (s.dirty) return false;
    s.listed = false;
    return true;
  });
  // Nothing added, moved, changed or passed through since the last step: every pair is as it
  // was, and nothing is sent.
  if (w.dirtyList.empty() && w.passed.empty() && !layersChanged) return;
  w.layersSeen = w.layers.version();
  // 1. A pair of two unmoved bodies keeps its last result (bodies that change are marked dirty,
  // and removed ones took their pairs with them): only pairs with a moved body are tested.
  w.current.clear();
  if (!layersChanged)
    for (const PairState& p : w.prev)
      if (w.Get(p.a) && w.Get(p.b) && !w.slots[p.a.index].dirty && !w.slots[p.b.index].dirty)
        w.current.push_back(p);
  const auto kept = static_cast<std::ptrdiff_t>(w.current.size());
  // 2. The grid gives each moved body (every body, when the layer matrix changed) the bodies its
  // box meets; each such pair that may meet at all gets the exact test.
  if (layersChanged) {
    for (uint32_t i = 0; i < w.slots.size(); ++i)
      if (w.slots[i].live) w.TestPairsOf(i, true);
  } else {
    std::size_t staticSolids = 0;
    for (uint32_t index : w.dirtyList) staticSolids += MeetsStatics(w.slots[index].desc) ? 0 : 1;
    // After a load most of the bodies to search are static solids, which meet only bodies that
    // can meet them: searching around those finds the same pairs in far fewer searches.
    if (staticSolids > w.meetsStatics.size()) {
      for (uint32_t index : w.meetsStatics) w.TestChangedPairsOf(index);
    } else {
      for (uint32_t index : w.dirtyList) w.TestPairsOf(index, false);
    }
  }
  // The kept pairs are in order already: the tested ones are sorted and merged in, through a
  // buffer that keeps its room from step to step.
  std::sort(w.current.begin() + kept, w.current.end(), PairLess);
  w.merged.clear();
  std::merge(w.current.begin(), w.current.begin() + kept, w.current.begin() + kept, w.current.end(),
             std::back_inserter(w.merged), PairLess);
  w.current.swap(w.merged);

  // 3. Differences with the previous step: exits first, then entries, in pair order.
  auto same = [](const PairState& x, const PairState& y) {
    return x.orderA == y.orderA && x.orderB == y.orderB && x.a == y.a && x.b == y.b;
  };
  auto emit = [&out, &w](EventKind kind, const PairState& p) {
    ContactEvent e;
    e.kind = kind;
    e.a = p.a;
    e.b = p.b;
    e.userA = w.Get(p.a)->desc.user;
    e.userB = w.Get(p.b)->desc.user;
    e.point = p.point;
    e.normal = p.normal;
    out.push_back(e);
  };
  {
    std::size_t j = 0;
    for (const PairState& p : w.prev) {
      while (j < w.current.size() && PairLess(w.current[j], p)) ++j;
      const bool still = j < w.current.size() && same(w.current[j], p);
      if (still || p.kind != PairKind::Trigger) continue;
      const Impl::Slot* a = w.Get(p.a);
      const Impl::Slot* b = w.Get(p.b);
      // A pair the layer matrix now keeps apart ends silently, like a disabled collider.
      if (a && b && w.layers.Collides(a->desc.layer, b->desc.layer))
        emit(EventKind::TriggerExit, p);
    }
  }
  {
    std::size_t j = 0;
    for (PairState& p : w.current) {
      while (j < w.prev.size() && PairLess(w.prev[j], p)) ++j;
      if (j < w.prev.size() && same(w.prev[j], p)) continue;
      if (!p.contactKnown) w.FillContact(p);
      emit(p.kind == PairKind::Trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
    }
  }
  // 4. Trigger volumes passed through between the two steps, met at neither: in and out.
  if (!w.passed.empty()) {
    std::vector<PairState>& through = w.through;
    through.clear();
    for (const auto& [x, y] : w.passed) {
      const Impl::Slot* s0 = w.Get(x);
      const Impl::Slot* s1 = w.Get(y);
      if (!s0 || !s1 || KindOf(s0->desc, s1->desc) != PairKind::Trigger ||
          !w.layers.Collides(s0->desc.layer, s1->desc.layer))
        continue;
      PairState state;
      state.a = x;
      state.b = y;
      if (s0->desc.order > s1->desc.order) std::swap(state.a, state.b);
      state.orderA = std::min(s0->desc.order, s1->desc.order);
      state.orderB = std::max(s0->desc.order, s1->desc.order);
      state.kind = PairKind::Trigger;
      through.push_back(state);
    }
    std::sort(through.begin(), through.end(), PairLess);
    through.erase(std::unique(through.begin(), through.end(), same), through.end());
    auto met = [&same](const std::vector<PairState>& list, const PairState& p) {
      const auto it = std::lower_bound(list.begin(), list.end(), p, PairLess);
      return it != list.end() && same(*it, p);
    };
    for (const PairState& p : through) {
      if (met(w.prev, p) || met(w.current, p)) continue;
      emit(EventKind::TriggerEnter, p);
      emit(EventKind::TriggerExit, p);
    }
    w.passed.clear();
  }
  w.prev.swap(w.current);
  for (uint32_t index : w.dirtyList) w.slots[index].dirty = w.slots[index].listed = false;
  w.dirtyList.clear();
}

std::size_t CollisionWorld::trackedPairCount() const {
  // Pairs of a body removed since are still listed until the next step.
  return static_cast<std::size_t>(
      std::count_if(impl_->prev.begin(), impl_->prev.end(),
                    [this](const PairState& p) { return impl_->Get(p.a) && impl_->Get(p.b); }));
}

}  // namespace engine::physics
