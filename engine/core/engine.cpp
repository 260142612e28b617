/*
 * Drives the world of objects through its frames and answers lookups on it. Step advances one game
 * clock and passes through numbered phases in a fixed order. Hooks run inside those phases may ask
 * for destroys and scene loads, so Destroy and LoadScene only record the request and the last
 * phase carries it out. Until then a destroyed object stays in the list with its flag set, and
 * FindObject, CollectRoots and ForEachComponent skip it. The shared state sits in Impl, which
 * EngineInternals works on as well.
 */
#include "engine/core/engine.h"

#include <cmath>

#include "engine/core/engine_internals.h"

namespace engine {
namespace {
// A frame longer than this many physics steps drops the rest (a stalled clock must not
// freeze the game in catch-up).
constexpr int kMaxPhysicsStepsPerFrame = 10000;
// The two clocks are summed from different increments, so a step that is due may fall short by
// rounding; this slack lets it run now rather than a frame later.
constexpr double kTimeEpsilon = 1e-6;

using EI = EngineInternals;

// Splits "A/B/C" lazily; empty segments are reported as such.
bool NextSegment(std::string_view& rest, std::string_view& segment) {
  if (rest.empty()) return false;
  const auto slash = rest.find('/');
  segment = rest.substr(0, slash);
  rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  return true;
}

// The object at `path` below `from` (whose own name is not part of the path), or null.
SceneObject* Descend(SceneObject& from, std::string_view path) {
  SceneObject* at = &from;
  std::string_view segment;
  // The first living child with the name is taken at each level, whether or not the rest of the
  // path exists below it. An empty path never enters the loop and gives `from` itself.
  while (NextSegment(path, segment)) {
    SceneObject* next = nullptr;
    for (Transform* child : at->transform().children()) {
      SceneObject& c = child->object();
      if (!c.isDestroyed() && c.name() == segment) {
        next = &c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at;
}

// True when the names from `o` upward end with the segments of `path` ("B/C" matches ".../B/C").
bool PathEndsAt(const SceneObject& o, std::string_view path) {
  const SceneObject* at = &o;
  while (!path.empty()) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Read from the tail: for "B/C" the object itself must be named C and its parent B. A path
    // longer than the chain of parents runs out of objects and fails here.
    if (!at || at->name() != last) return false;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    const Transform* parent = at->transform().parent();
    at = parent ? &parent->object() : nullptr;
  }
  return true;
}

}  // namespace

Engine::Impl::Impl(Engine& engine, EngineConfig cfg, const TypeRegistry& registry)
    : self(engine), config(std::move(cfg)), types(registry) {
  services = config.services;
  // Defaults go into this copy; config.services keeps the nulls it came with.
  defaults = FillDefaultServices(services);
  // Written so that NaN falls back to the default too; a step of zero or less would never move the
  // physics clock forward.
  if (!(config.fixedDeltaTime > 0.0f) || !std::isfinite(config.fixedDeltaTime))
    config.fixedDeltaTime = 0.02f;
  time.fixedDeltaTime = config.fixedDeltaTime;
  sequences.Reserve(1024);
  behaviours.reserve(1024);
  pendingStart.reserve(256);
  pendingStartScratch.reserve(256);
  pendingDestroy.reserve(64);
  pendingDestroyScratch.reserve(64);
}

Engine::Engine(EngineConfig config, const TypeRegistry& types)
    : impl_(std::make_unique<Impl>(*this, std::move(config), types)) {
  if (impl_->services.trace) impl_->services.trace->SetTime(&impl_->time);
}

Engine::~Engine() {
  Impl& m = *impl_;
  m.pendingLoad.reset();
  m.sequences.StopEverything();
  // Every object is destroyed with its hooks; hooks that make new objects get a few rounds.
  for (int round = 0; round < 4 && !m.objects.empty(); ++round) {
    // Walked by index with the size read anew, because a hook may add objects and so move the
    // list's storage.
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
      SceneObject& o = *m.objects[i];
      if (!o.transform().parent() && !o.finalized_) EI::DestroyNow(m, o);
    }
    m.sequences.StopEverything();
    EI::FreeDestroyed(m);
  }
  m.sequences.StopEverything();
  m.liveLists.clear();
  m.objects.clear();
  m.prefabs.clear();
  while (!m.subsystems.empty()) m.subsystems.pop_back();
  if (m.services.trace) m.services.trace->SetTime(nullptr);
}

namespace {
// Index loop: a subsystem added from inside a hook (a facade binding itself on creation) may
// grow the list while it is walked; it is called from the next phase on.
template <class Fn>
void EachSubsystem(Engine::Impl& m, Fn&& fn) {
  for (std::size_t i = 0; i < m.subsystems.size(); ++i) fn(*m.subsystems[i].second);
}
void EnterPhase(Engine::Impl& m, int phase) {
  m.phase = phase;
  if (m.phaseObserver) m.phaseObserver->PhaseBegins(phase);
}
}  // namespace

void Engine::SetPhaseObserver(PhaseObserver* observer) {
  impl_->phaseObserver = observer;
}

void Engine::Step(float dt) {
  Impl& m = *impl_;
  if (m.inStep()) {
    m.services.diagnostics->Warn("Engine::Step called from inside a frame; ignored");
    return;
  }
  // NaN or infinite time would spoil the running clock for good, and negative time would turn it
  // back; the frame still runs, with no time passing.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  m.clock += dt;
  m.time.deltaTime = dt;
  m.time.time = static_cast<float>(m.clock);
  m.time.timeExact = m.clock;
  m.time.inPhysicsStep = false;
  m.sequenceClock = SequenceClock{m.time.frameCount, m.clock, true, false};

  // 0. OnStart for behaviours that have not started yet.
  EnterPhase(m, 0);
  EI::StartPending(m);

  // 1. Physics steps until the physics clock has caught up with game time.
  EnterPhase(m, 1);
  const double fixed = m.time.fixedDeltaTime;
  // Time left over carries to the next frame: with both clocks at 0 and steps of 0.02 s, a frame
  // of 0.05 s runs two steps (fixedClock 0.04) and a second such frame runs three (0.10).
  for (int steps = 0; m.fixedClock + fixed <= m.clock + kTimeEpsilon; ++steps) {
    if (steps == kMaxPhysicsStepsPerFrame) {
      m.fixedClock = m.clock;
      break;
    }
    m.fixedClock += fixed;
    // Code called during the step reads the fixed step from deltaTime; the frame's own dt is put
    // back afterwards for the phases that follow.
    m.time.deltaTime = m.time.fixedDeltaTime;
    m.time.inPhysicsStep = true;
    EI::PhysicsHook(m);
    EachSubsystem(m, [&](Subsystem& s) { s.PhysicsStep(m.time.fixedDeltaTime); });
    m.time.inPhysicsStep = false;
    m.time.deltaTime = dt;
  }

  // 2. Input.
  EnterPhase(m, 2);
  EachSubsystem(m, [&](Subsystem& s) { s.DispatchInput(); });

  // 3. OnStart for behaviours created during physics and input, then OnFrame.
  EnterPhase(m, 3);
  EI::StartPending(m);
  EI::FrameHook(m);

  // 4. Timed sequences.
  EnterPhase(m, 4);
  m.sequences.ResumeDue();

  // 5. Navigation, animation, audio.
  EnterPhase(m, 5);
  EachSubsystem(m, [&](Subsystem& s) { s.UpdateNavigation(dt); });
  EachSubsystem(m, [&](Subsystem& s) { s.UpdateAnimation(dt); });
  EachSubsystem(m, [&](Subsystem& s) { s.UpdateAudio(dt); });

  // 6. OnAfterFrame.
  EnterPhase(m, 6);
  EI::AfterFrameHook(m);

  // 7. Render, then sequences waiting for the end of the frame.
  EnterPhase(m, 7);
  EachSubsystem(m, [&](Subsystem& s) { s.Render(); });
  m.sequenceClock.pastEndOfFrame = true;
  m.sequences.ResumeEndOfFrame();

  // 8. End of frame: deferred destroys, then a requested scene load.
  EnterPhase(m, 8);
  EachSubsystem(m, [&](Subsystem& s) { s.EndFrame(); });
  m.inEndPhase = true;
  EI::RunPendingDestroys(m);
  EI::FreeDestroyed(m);
  if (m.pendingLoad) {
    const int index = *m.pendingLoad;
    // Cleared before loading: a LoadScene call made by a hook while this scene loads then stays as
    // a request for the next frame instead of being wiped.
    m.pendingLoad.reset();
    LoadResult r = LoadSceneNow(index);
    if (!r) m.services.diagnostics->Warn("scene load failed: " + r.error.ToString());
  }
  m.sequences.Compact();
  m.inEndPhase = false;

  ++m.time.frameCount;
  EnterPhase(m, -1);
  m.sequenceClock = SequenceClock{m.time.frameCount, m.clock, false, false};
}

const Time& Engine::time() const {
  return impl_->time;
}
const Services& Engine::services() const {
  return impl_->services;
}
const TypeRegistry& Engine::types() const {
  return impl_->types;
}
const EngineConfig& Engine::config() const {
  return impl_->config;
}
glm::vec2 Engine::screenSize() const {
  return impl_->config.screenSize;
}
void Engine::SetScreenSize(glm::vec2 size) {
  impl_->config.screenSize = size;
}

int Engine::sceneCount() const {
  return static_cast<int>(impl_->config.buildList.size());
}

uint64_t Engine::sceneChangeCount() const {
  return impl_->sceneChanges;
}

void Engine::WatchMoves() {
  impl_->watchMoves = true;
}

const std::vector<Ref<SceneObject>>& Engine::movedObjects() const {
  return impl_->moved;
}

void Engine::ClearMoved() {
  // The flag and the list are cleared together, since the flag is what keeps an object from being
  // listed twice. A Ref to an object freed meanwhile reads null and is skipped.
  for (const Ref<SceneObject>& ref : impl_->moved)
    if (SceneObject* o = ref.get()) o->transform().listedMoved_ = false;
  impl_->moved.clear();
}

int Engine::activeSceneIndex() const {
  return impl_->sceneIndex;
}
const std::string& Engine::activeSceneName() const {
  return impl_->sceneName;
}
const std::filesystem::path& Engine::activeSceneFile() const {
  return impl_->sceneFile;
}
bool Engine::isSceneLoadPending() const {
  return impl_->pendingLoad.has_value();
}

void Engine::LoadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    impl_->services.diagnostics->Warn("LoadScene(" + std::to_string(index) +
                                      "): no such scene in the build list of " +
                                      std::to_string(sceneCount()));
    return;
  }
  impl_->pendingLoad = index;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  Impl& m = *impl_;
  auto owned = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& o = *owned;
  EI::EnterWorld(m, o);
  m.objects.push_back(std::move(owned));
  if (parent && parent->inWorld_ && !parent->finalized_) {
    o.transform().SetParent(&parent->transform(), false);
    // The parent's destroy is already under way and takes the child with it, so the child is
    // marked at once but not queued itself.
    if (parent->destroyed_) o.destroyed_ = true;
  }
  return o;
}

void Engine::Destroy(SceneObject& object, float delay) {
  Impl& m = *impl_;
  if (!object.inWorld_ || object.finalized_) return;
  // Only a finite delay above zero is deferred; other values go on to the end-of-frame path. The
  // entry keeps an id and a due time (clock 12.5 plus 2 gives 14.5) and leaves the object
  // unmarked, so until then lookups still find it.
  if (delay > 0.0f && std::isfinite(delay)) {
    m.delayedDestroy.push_back({object.id(), m.clock + delay});
    return;
  }
  if (object.destroyed_) return;  // already queued, by itself or with an ancestor
  EI::MarkDestroyed(m, object);
  m.pendingDestroy.push_back(object.id());
}

void Engine::Destroy(Component& component, float delay) {
  Impl& m = *impl_;
  if (!component.owner_ || !component.owner_->inWorld_ || component.finalized_) return;
  if (delay > 0.0f && std::isfinite(delay)) {
    m.delayedDestroy.push_back({component.id(), m.clock + delay});
    return;
  }
  if (component.destroyed_) return;
  EI::MarkDestroyed(m, component);
  m.pendingDestroy.push_back(component.id());
}

void Engine::KeepAcrossLoads(SceneObject& object) {
  EI::SetKept(object.transform().root()->object());
}

SceneObject* Engine::FindObject(std::string_view nameOrPath) const {
  const Impl& m = *impl_;
  if (nameOrPath.empty()) return nullptr;
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  if (!isPath) {
    for (const auto& o : m.objects)
      if (!o->destroyed_ && o->name() == nameOrPath && o->activeInHierarchy()) return o.get();
    return nullptr;
  }
  std::string_view path = nameOrPath;
  if (path.front() == '/') path.remove_prefix(1);
  std::string_view rest = path;
  std::string_view first;
  NextSegment(rest, first);
  // From the top level first...
  for (const auto& o : m.objects) {
    if (o->destroyed_ || o->transform().parent() || o->name() != first) continue;
    if (SceneObject* found = Descend(*o, rest); found && found->activeInHierarchy()) return found;
  }
  // A leading slash ties the path to the top level, so "/B/C" stops here, while "B/C" may still
  // match A/B/C.
  if (nameOrPath.front() == '/') return nullptr;
  // ...then as the tail of any object's path.
  for (const auto& o : m.objects)
    if (!o->destroyed_ && o->activeInHierarchy() && PathEndsAt(*o, path)) return o.get();
  return nullptr;
}

std::vector<SceneObject*> Engine::roots() const {
  std::vector<SceneObject*> out;
  CollectRoots(out);
  return out;
}

void Engine::CollectRoots(std::vector<SceneObject*>& out) const {
  out.clear();
  for (const auto& o : impl_->objects)
    if (!o->destroyed_ && !o->transform().parent()) out.push_back(o.get());
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn,
                              bool includeInactive) const {
  Impl& m = *impl_;
  ++m.walkDepth;  // nothing is freed while the walk runs
  // Objects created by `fn` lie past n and are left out, whereas components it appends to the
  // object being walked are reached, since that size is read on each turn.
  const std::size_t n = m.objects.size();
  for (std::size_t i = 0; i < n; ++i) {
    SceneObject& o = *m.objects[i];
    if (o.destroyed_ || (!includeInactive && !o.activeInHierarchy())) continue;
    for (std::size_t k = 0; k < o.components_.size(); ++k)
      if (!o.components_[k]->isDestroyed()) fn(*o.components_[k]);
  }
  --m.walkDepth;
}

const std::vector<Component*>& Engine::LiveList(std::type_index type, bool created,
                                                bool (*matches)(const Component&)) const {
  Impl& m = *impl_;
  // The first request for a type and kind scans the whole world; later ones return the same list.
  // Each list sits behind its own pointer, so a returned reference outlives growth of liveLists.
  for (const auto& list : m.liveLists)
    if (list->type == type && list->created == created) return list->items;
  auto list = std::make_unique<Impl::LiveList>(Impl::LiveList{type, created, matches, {}});
  for (const auto& o : m.objects)
    for (const auto& c : o->components_) {
      const bool listed = created ? c->created_ && !c->finalized_ : c->live_;
      if (listed && matches(*c)) list->items.push_back(c.get());
    }
  m.liveLists.push_back(std::move(list));
  return m.liveLists.back()->items;
}

std::span<Component* const> Engine::AcquireSnapshot(const std::vector<Component*>& live) const {
  Impl& m = *impl_;
  // The buffers form a stack: with one snapshot held, a nested call fills snapshots[1] and leaves
  // the outer one's contents alone.
  if (m.snapshotsHeld == m.snapshots.size()) m.snapshots.emplace_back();
  std::vector<Component*>& buffer = m.snapshots[m.snapshotsHeld++];
  buffer.clear();
  for (Component* c : live)
    if (c->isActiveAndEnabled()) buffer.push_back(c);
  return buffer;
}

void Engine::ReleaseSnapshot() const {
  // Only the count drops; the buffer keeps its capacity. Releasing an outer snapshot before an
  // inner one would let the next call overwrite the inner's buffer.
  if (impl_->snapshotsHeld > 0) --impl_->snapshotsHeld;
}

void Engine::AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> subsystem) {
  impl_->subsystems.emplace_back(type, std::move(subsystem));
}

Subsystem* Engine::FindSubsystem(std::type_index type) const {
  // The type must be the one it was added under; asking for a base class finds nothing. If a type
  // was added twice, the earlier one answers.
  for (const auto& [t, s] : impl_->subsystems)
    if (t == type) return s.get();
  return nullptr;
}

SequenceId Engine::StartSequence(Behaviour& owner, Sequence sequence) {
  // Refused with an empty id when the owner is being destroyed, out of the world or on an inactive
  // object; whether the behaviour itself is enabled plays no part here.
  if (!sequence || !owner.owner_ || !owner.owner_->inWorld_ || owner.destroyed_ ||
      !owner.owner_->activeInHierarchy())
    return {};  // the coroutine frame goes with `sequence`
  return impl_->sequences.Start(owner, sequence.Release());
}

void Engine::StopSequence(Behaviour& owner, SequenceId id) {
  impl_->sequences.Stop(owner, id);
}
void Engine::StopAllSequences(Behaviour& owner) {
  impl_->sequences.StopAll(owner);
}
std::size_t Engine::runningSequenceCount() const {
  return impl_->sequences.liveCount();
}

}  // namespace engine
