/*
 * Drives components through their lifecycle hooks and frees what has been destroyed. AdoptTree
 * puts objects into the world without hooks; SyncSubtree then compares component flags with the
 * active and enabled state, runs the hooks that are due and queues behaviours for StartPending.
 * Destruction goes in steps: MarkDestroyed sets flags, RunPendingDestroys calls DestroyNow, which
 * runs the last hooks and sets finalized_, and FreeDestroyed later releases the memory. Hook calls
 * here raise hookDepth and subtree walks raise walkDepth; FreeDestroyed does nothing unless both
 * are zero, so pointers held further up the stack stay valid.
 */
#include "engine/core/engine_internals.h"

#include <algorithm>

namespace engine {
namespace {

// A guard object, so the count drops even when a hook throws; a count left raised would make
// freeAllowed refuse from then on.
struct HookScope {
  explicit HookScope(int& depth) : depth_(depth) { ++depth_; }
  ~HookScope() { --depth_; }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;
  int& depth_;
};

void Collect(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* child : o.transform().children()) Collect(child->object(), out);
}

// Nested walks take separate buffers, chosen by depth. walkBuffers is a deque, so growing it at
// the end keeps the references held by outer walks valid.
std::vector<SceneObject*>& AcquireBuffer(Engine::Impl& impl) {
  while (impl.walkBuffers.size() <= static_cast<std::size_t>(impl.walkDepth))
    impl.walkBuffers.emplace_back();
  return impl.walkBuffers[impl.walkDepth++];
}

}  // namespace

EngineInternals::SubtreeWalk::SubtreeWalk(Engine::Impl& impl, SceneObject& root)
    : impl_(impl), list_(AcquireBuffer(impl)) {
  list_.clear();
  Collect(root, list_);
}

// Walks must end in the reverse order of their start, since the depth alone decides which buffer
// is handed out next.
EngineInternals::SubtreeWalk::~SubtreeWalk() {
  list_.clear();
  --impl_.walkDepth;
}

void EngineInternals::CallCreate(Engine::Impl& impl, Component& c) {
  HookScope scope(impl.hookDepth);
  c.OnCreate();
}
void EngineInternals::CallEnable(Engine::Impl& impl, Component& c) {
  HookScope scope(impl.hookDepth);
  c.OnEnable();
}
void EngineInternals::CallDisable(Engine::Impl& impl, Component& c) {
  HookScope scope(impl.hookDepth);
  c.OnDisable();
}
void EngineInternals::CallDestroy(Engine::Impl& impl, Component& c) {
  HookScope scope(impl.hookDepth);
  c.OnDestroy();
}
void EngineInternals::CallStart(Engine::Impl& impl, Behaviour& b) {
  HookScope scope(impl.hookDepth);
  b.OnStart();
}

namespace {
// Creation order of live components: objects by the order they entered the world, components of
// one object by their order on it.
bool CreatedBefore(const Component* a, const Component* b) {
  const SceneObject& oa = a->object();
  const SceneObject& ob = b->object();
  if (&oa != &ob) return EngineInternals::Serial(oa) < EngineInternals::Serial(ob);
  // Whichever of the two is met first on the object is the older. Equal pointers give false, as
  // the binary searches need from a strict ordering.
  for (const auto& c : EngineInternals::Components(oa)) {
    if (c.get() == a) return a != b;
    if (c.get() == b) return false;
  }
  return false;
}

// Adds `c` to or removes it from the lists of one kind that take it.
void UpdateLists(Engine::Impl& impl, Component& c, bool created, bool on) {
  for (auto& list : impl.liveLists) {
    if (list->created != created || !list->matches(c)) continue;
    auto& items = list->items;
    if (on) {
      // No check for an existing entry is made, so SyncComponent calls in only when the flag
      // really changes; a second call would list the component twice.
      items.insert(std::upper_bound(items.begin(), items.end(), &c, CreatedBefore), &c);
    } else {
      auto it = std::lower_bound(items.begin(), items.end(), &c, CreatedBefore);
      // The sort key includes the component's current position on its object, so a linear search
      // backs up a binary search that misses.
      if (it == items.end() || *it != &c) it = std::find(items.begin(), items.end(), &c);
      if (it != items.end()) items.erase(it);
    }
  }
}
}  // namespace

void EngineInternals::SetLive(Engine::Impl& impl, Component& c, bool on) {
  c.live_ = on;
  UpdateLists(impl, c, false, on);
}

void EngineInternals::SetCreated(Engine::Impl& impl, Component& c) {
  c.created_ = true;
  UpdateLists(impl, c, true, true);
}

void EngineInternals::SetFinalized(Engine::Impl& impl, Component& c) {
  c.finalized_ = true;
  if (c.created_) UpdateLists(impl, c, true, false);
}

void EngineInternals::AttachRaw(SceneObject& o, std::unique_ptr<Component> c) {
  c->owner_ = &o;
  o.components_.push_back(std::move(c));
}

namespace {
constexpr std::size_t kMostSpares = 64;
}  // namespace

std::string EngineInternals::SpareName(Engine::Impl& impl, std::string_view name,
                                       std::string_view suffix) {
  std::string out;
  if (!impl.spareNames.empty()) {
    out = std::move(impl.spareNames.back());
    impl.spareNames.pop_back();
  }
  // Writes into the storage the spare brought along, so memory is allocated only when the combined
  // name does not fit.
  out.assign(name);
  out.append(suffix);
  return out;
}

void EngineInternals::UseSpareComponentList(Engine::Impl& impl, SceneObject& o) {
  if (!o.components_.empty() || impl.spareComponentLists.empty()) return;
  o.components_ = std::move(impl.spareComponentLists.back());
  impl.spareComponentLists.pop_back();
}

void EngineInternals::UseSpareChildList(Engine::Impl& impl, SceneObject& o) {
  if (!o.transform_.children_.empty() || impl.spareChildLists.empty()) return;
  o.transform_.children_ = std::move(impl.spareChildLists.back());
  impl.spareChildLists.pop_back();
}

void EngineInternals::AdoptTree(Engine::Impl& impl, ObjectTree& tree) {
  for (auto& owned : tree.objects) {
    // Serials follow the order of tree.objects, which becomes the creation order that
    // CreatedBefore compares.
    EnterWorld(impl, *owned);
    for (auto& c : owned->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) impl.behaviours.push_back(b);
    impl.objects.push_back(std::move(owned));
  }
  tree.objects.clear();
}

void EngineInternals::SyncComponent(Engine::Impl& impl, Component& c) {
  SceneObject& o = *c.owner_;
  if (!o.inWorld_ || c.finalized_) return;
  bool active = !c.destroyed_ && o.activeInHierarchy();
  if (active && !c.created_) {
    // Set before the hook runs, so a sync of the same component from inside OnCreate does not call
    // it again. SetLive precedes OnEnable and OnDisable below for the same reason.
    SetCreated(impl, c);
    CallCreate(impl, c);
    // OnCreate may have destroyed the component or deactivated its object, so the state is worked
    // out afresh.
    active = !c.destroyed_ && !c.finalized_ && o.activeInHierarchy();
  }
  const bool want = active && c.enabled_;
  if (want && !c.live_) {
    SetLive(impl, c, true);
    // Queued by id, because the behaviour may be gone before StartPending runs. Going live twice
    // before starting queues it twice, which the started_ check there absorbs.
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->started_)
      impl.pendingStart.push_back(b->id());
    CallEnable(impl, c);
  } else if (!want && c.live_) {
    SetLive(impl, c, false);
    CallDisable(impl, c);
  }
}

void EngineInternals::SyncSubtree(Engine::Impl& impl, SceneObject& root) {
  if (!root.inWorld_) return;
  bool anyInactive = false;
  {
    // The list is a snapshot: objects parented here by a hook are not visited, and the raised
    // walkDepth keeps the listed ones from being freed.
    SubtreeWalk walk(impl, root);
    for (SceneObject* o : walk.objects()) {
      if (o->finalized_) continue;
      // Index loop: hooks may add components to this object.
      for (std::size_t k = 0; k < o->components_.size(); ++k)
        SyncComponent(impl, *o->components_[k]);
      if (!o->activeInHierarchy()) anyInactive = true;
    }
  }
  if (anyInactive)
    impl.sequences.StopWhere([](const Behaviour& b) { return !b.object().activeInHierarchy(); });
}

void EngineInternals::NoteMoved(Engine::Impl& impl, SceneObject& o) {
  if (!impl.watchMoves || o.transform_.listedMoved_) return;
  o.transform_.listedMoved_ = true;
  impl.moved.emplace_back(&o);
}

void EngineInternals::MarkDestroyed(Engine::Impl& impl, SceneObject& root) {
  NoteMoved(impl, root);
  {
    SubtreeWalk walk(impl, root);
    for (SceneObject* o : walk.objects()) {
      o->destroyed_ = true;
      for (auto& c : o->components_) c->destroyed_ = true;
    }
  }
  // Runs once, after the whole subtree is flagged, instead of once per object.
  impl.sequences.StopWhere([](const Behaviour& b) { return b.isDestroyed(); });
}

void EngineInternals::MarkDestroyed(Engine::Impl& impl, Component& c) {
  c.destroyed_ = true;
  if (c.owner_) NoteMoved(impl, *c.owner_);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) impl.sequences.StopAll(*b);
}

void EngineInternals::DestroyNow(Engine::Impl& impl, Component& c) {
  if (c.finalized_) return;
  c.destroyed_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) impl.sequences.StopAll(*b);
  // A live component gets OnDisable before OnDestroy. One whose object was never active is neither
  // live nor created, so it is finalized without any hook.
  if (c.live_) {
    SetLive(impl, c, false);
    CallDisable(impl, c);
  }
  if (c.created_) CallDestroy(impl, c);
  SetFinalized(impl, c);
  impl.freePending = true;
}

void EngineInternals::DestroyNow(Engine::Impl& impl, SceneObject& root) {
  if (root.finalized_) return;
  // The whole subtree is flagged before the first hook runs, so a hook on the root already finds
  // its descendants marked as destroyed.
  MarkDestroyed(impl, root);
  SubtreeWalk walk(impl, root);
  for (SceneObject* o : walk.objects()) {
    if (o->finalized_) continue;
    o->destroyed_ = true;
    // The size is read again on each pass, so components added by these hooks are destroyed as
    // well.
    for (std::size_t k = 0; k < o->components_.size(); ++k) DestroyNow(impl, *o->components_[k]);
    o->finalized_ = true;
  }
  impl.freePending = true;
}

void EngineInternals::FreeDestroyed(Engine::Impl& impl) {
  // When freeing is not allowed now, freePending stays set and a later call does the work.
  if (!impl.freePending || !impl.freeAllowed()) return;
  impl.freePending = false;
  // These are raw pointers, so they must go before the components they point to are freed.
  std::erase_if(impl.behaviours, [](const Behaviour* b) { return b->finalized_; });

  auto& doomedC = impl.doomedComponents;
  for (auto& o : impl.objects) {
    if (o->finalized_) continue;
    auto& list = o->components_;
    // Closes gaps without changing the order, on which CreatedBefore relies. With [A, X, B] and X
    // finalized, X moves to the doomed list, B to slot 1, and the resize to 2 drops the emptied
    // slot.
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
      if (list[r]->finalized_)
        doomedC.push_back(std::move(list[r]));
      else
        list[w++] = std::move(list[r]);
    }
    list.resize(w);
  }
  auto& doomedO = impl.doomedObjects;
  std::size_t w = 0;
  for (std::size_t r = 0; r < impl.objects.size(); ++r) {
    if (impl.objects[r]->finalized_)
      doomedO.push_back(std::move(impl.objects[r]));
    else
      impl.objects[w++] = std::move(impl.objects[r]);
  }
  impl.objects.resize(w);
  // Destructors run after the world lists are consistent again.
  ++impl.walkDepth;
  // The raised walkDepth makes freeAllowed false, so a destructor that leads back to FreeDestroyed
  // returns before touching the doomed lists in use here.
  doomedC.clear();
  for (auto& o : doomedO) {
    // As the object's destructor would, its components go first.
    o->components_.clear();
    if (o->components_.capacity() > 0 && impl.spareComponentLists.size() < kMostSpares)
      impl.spareComponentLists.push_back(std::move(o->components_));
    // A capacity no larger than that of an empty string means the name is stored in place, leaving
    // no allocation worth keeping.
    if (o->name_.capacity() > std::string().capacity() && impl.spareNames.size() < kMostSpares)
      impl.spareNames.push_back(std::move(o->name_));
    auto& children = o->transform_.children_;
    if (children.capacity() > 0 && impl.spareChildLists.size() < kMostSpares) {
      // Unlinked as the destructor would: the children do not reach back for a freed parent.
      for (Transform* child : children) child->parent_ = nullptr;
      children.clear();
      impl.spareChildLists.push_back(std::move(children));
    }
    o.reset();
  }
  doomedO.clear();
  --impl.walkDepth;
}

void EngineInternals::StartPending(Engine::Impl& impl) {
  // Behaviours added by an OnStart (loot set-up adds the steal behaviour) start in the same
  // round, so none meets a physics step or trigger callback before its own OnStart.
  constexpr int kMaxRounds = 64;
  for (int round = 0; round < kMaxRounds && !impl.pendingStart.empty(); ++round) {
    // The swap lets OnStart append to pendingStart while this round's ids are iterated; the
    // additions form the next round.
    std::swap(impl.pendingStart, impl.pendingStartScratch);
    for (ObjectId id : impl.pendingStartScratch) {
      auto* b = static_cast<Behaviour*>(HandleTable::Resolve(id));
      // A behaviour skipped for not being live is dropped here. SyncComponent queues it again when
      // it goes live, as started_ is still false.
      if (!b || b->started_ || !Live(*b)) continue;
      b->started_ = true;
      CallStart(impl, *b);
    }
    impl.pendingStartScratch.clear();
  }
}

void EngineInternals::WalkBehaviours(Engine::Impl& impl, void (Behaviour::*hook)()) {
  const std::size_t n = impl.behaviours.size();  // behaviours added now are not visited
  // One scope spans the whole walk, so FreeDestroyed cannot shrink the behaviours list between two
  // calls. The flags are read at each behaviour's turn, so one disabled by an earlier hook is
  // skipped.
  HookScope scope(impl.hookDepth);
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = impl.behaviours[i];
    if (b->live_ && !b->destroyed_ && b->started_) (b->*hook)();
  }
}

void EngineInternals::RunPendingDestroys(Engine::Impl& impl) {
  constexpr int kMaxRounds = 64;  // destroys requested by OnDestroy run in the same phase
  for (int round = 0; round < kMaxRounds; ++round) {
    if (!impl.delayedDestroy.empty()) {
      // The small margin absorbs rounding in the clock: at clock 2.0 an entry due at 2.0000005 is
      // carried out now. Both passes use the same limit, so what is queued is exactly what is
      // erased.
      const double now = impl.clock + 1e-6;
      for (const auto& d : impl.delayedDestroy)
        if (d.due <= now) impl.pendingDestroy.push_back(d.id);
      std::erase_if(impl.delayedDestroy,
                    [now](const Engine::Impl::Delayed& d) { return d.due <= now; });
    }
    if (impl.pendingDestroy.empty()) return;
    std::swap(impl.pendingDestroy, impl.pendingDestroyScratch);
    for (ObjectId id : impl.pendingDestroyScratch) {
      // An id that resolves to null fails both casts and is skipped; an id queued twice is stopped
      // by the finalized_ check in DestroyNow.
      Object* o = HandleTable::Resolve(id);
      if (auto* so = dynamic_cast<SceneObject*>(o))
        DestroyNow(impl, *so);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyNow(impl, *c);
    }
    impl.pendingDestroyScratch.clear();
  }
}

}  // namespace engine
