#pragma once
// The engine's private state and the calls that reach protected hooks. Internal to the engine
// core (engine/core, engine/scene, engine/routine); no other code includes this.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/default_services.h"
#include "engine/core/engine.h"
#include "engine/core/json_document.h"
#include "engine/routine/sequence_scheduler.h"

namespace engine {

// A tree of objects that is not (yet) part of the world: a file being loaded, a prefab
// template, a clone being built. Destroying it frees the objects without any hook.
struct ObjectTree {
  std::vector<std::unique_ptr<SceneObject>> objects;  // creation order
  std::vector<SceneObject*> roots;
};

struct Engine::Impl {
  Impl(Engine& engine, EngineConfig cfg, const TypeRegistry& registry);

  Engine& self;
  EngineConfig config;
  const TypeRegistry& types;
  std::unique_ptr<DefaultServices> defaults;
  Services services;

  Time time;
  double clock = 0.0;       // [Units: s] game time
  double fixedClock = 0.0;  // [Units: s] game time the physics steps have reached
  int phase = -1;           // frame phase while inside Step, else -1
  PhaseObserver* phaseObserver = nullptr;
  int hookDepth = 0;  // callbacks into behaviours on the stack
  SequenceClock sequenceClock;
  SequenceScheduler sequences{sequenceClock, hookDepth};

  // The world.
  std::vector<std::unique_ptr<SceneObject>> objects;  // creation order, children included
  std::vector<Behaviour*> behaviours;                 // in the order they entered the world
  std::vector<ObjectId> pendingStart;                 // enabled behaviours not yet started
  std::vector<ObjectId> pendingStartScratch;
  std::vector<ObjectId> pendingDestroy;  // objects or components, carried out in phase 8
  std::vector<ObjectId> pendingDestroyScratch;
  struct Delayed {
    ObjectId id;
    double due;
  };
  std::vector<Delayed> delayedDestroy;
  bool freePending = false;  // finalized objects or components wait to be freed
  std::deque<std::vector<SceneObject*>> walkBuffers;  // one per nesting level of tree walks
  int walkDepth = 0;

  // Scenes and resources.
  std::optional<int> pendingLoad;
  uint64_t sceneChanges = 0;            // Engine::sceneChangeCount
  bool watchMoves = false;              // Engine::WatchMoves was called
  std::vector<Ref<SceneObject>> moved;  // Engine::movedObjects
  int sceneIndex = -1;
  std::string sceneName;
  std::filesystem::path sceneFile;    // Engine::activeSceneFile
  std::filesystem::path loadingFile;  // the file of the scene being swapped in, if any
  std::unordered_map<std::string, std::unique_ptr<ObjectTree>> prefabs;  // null: failed
  // Scene and prefab files as last parsed, by label: a load of a file whose text is the same
  // takes the parsed document rather than parsing the text again.
  std::unordered_map<std::string, std::shared_ptr<const JsonDocument>> documents;

  std::vector<std::pair<std::type_index, std::unique_ptr<Subsystem>>> subsystems;

  // Live or created components by type (Engine::LiveComponents, Engine::CreatedComponents), each
  // list in creation order. Made on first use; held by pointer so a list handed out stays put when
  // another is added.
  struct LiveList {
    std::type_index type;
    bool created;  // lists created components (Engine::CreatedComponents), not live ones
    bool (*matches)(const Component&);
    std::vector<Component*> items;
  };
  std::vector<std::unique_ptr<LiveList>> liveLists;
  // Buffers of Engine::FindLive, one per snapshot held at once; kept for reuse.
  std::vector<std::vector<Component*>> snapshots;
  std::size_t snapshotsHeld = 0;
  uint64_t nextObjectSerial = 0;  // SceneObject::serial_ of the next object entering the world

  std::vector<std::unique_ptr<SceneObject>> doomedObjects;  // reused while freeing
  std::vector<std::unique_ptr<Component>> doomedComponents;

  // Kept from freed objects for the next ones made: names longer than a string holds in place,
  // component lists with room. A clone takes its working lists from here.
  std::vector<std::string> spareNames;
  std::vector<std::vector<std::unique_ptr<Component>>> spareComponentLists;
  std::vector<std::vector<Transform*>> spareChildLists;
  struct CloneScratch {
    ObjectTree tree;
    std::vector<std::pair<const Object*, Object*>> map;
    std::vector<std::pair<Component*, const TypeInfo*>> components;
  };
  CloneScratch cloneScratch;
  bool inEndPhase = false;  // phase 8 of Step, outside any callback

  bool inStep() const { return phase >= 0; }
  // Objects may be freed only when nothing could still hold a pointer to them.
  bool freeAllowed() const { return hookDepth == 0 && walkDepth == 0 && (!inStep() || inEndPhase); }
};

class EngineInternals {
 public:
  static Engine::Impl& Of(Engine& e) { return *e.impl_; }
  static Engine::Impl& Of(const Engine& e) { return *e.impl_; }

  // Hooks.
  static void CallCreate(Engine::Impl& impl, Component& c);
  static void CallEnable(Engine::Impl& impl, Component& c);
  static void CallDisable(Engine::Impl& impl, Component& c);
  static void CallDestroy(Engine::Impl& impl, Component& c);
  static void CallStart(Engine::Impl& impl, Behaviour& b);
  static void CallFrame(Behaviour& b) { b.OnFrame(); }
  static void CallPhysicsStep(Behaviour& b) { b.OnPhysicsStep(); }
  static void CallAfterFrame(Behaviour& b) { b.OnAfterFrame(); }

  // Flags.
  static bool& Started(Behaviour& b) { return b.started_; }
  static bool Live(const Component& c) { return c.live_ && !c.destroyed_; }
  static bool InWorld(const SceneObject& o) { return o.inWorld_; }
  static bool IsTemplate(const SceneObject& o) { return o.isTemplate_; }
  static void MarkTemplate(SceneObject& o) { o.isTemplate_ = true; }
  static bool Kept(const SceneObject& o) { return o.keptAcrossLoads_; }
  static void SetKept(SceneObject& o) { o.keptAcrossLoads_ = true; }
  static void SetEnabledRaw(Component& c, bool on) { c.enabled_ = on; }
  static bool EnabledRaw(const Component& c) { return c.enabled_; }
  static void SetActiveRaw(SceneObject& o, bool on) { o.activeSelf_ = on; }
  // Sets the live flag and keeps the live lists in step with it.
  static void SetLive(Engine::Impl& impl, Component& c, bool on);
  // Marks OnCreate as run, or the component as finalized, likewise.
  static void SetCreated(Engine::Impl& impl, Component& c);
  static void SetFinalized(Engine::Impl& impl, Component& c);
  static uint64_t Serial(const SceneObject& o) { return o.serial_; }
  static const std::vector<std::unique_ptr<Component>>& Components(const SceneObject& o) {
    return o.components_;
  }
  // Gives an object entering the world its place in creation order.
  static void EnterWorld(Engine::Impl& impl, SceneObject& o) {
    o.inWorld_ = true;
    o.serial_ = ++impl.nextObjectSerial;
  }

  // World membership and lifecycle.
  // Attaches without running hooks (objects being loaded or cloned, templates).
  static void AttachRaw(SceneObject& o, std::unique_ptr<Component> c);
  // `name` + `suffix` in a spare name's storage when there is one.
  static std::string SpareName(Engine::Impl& impl, std::string_view name, std::string_view suffix);
  // Gives an object without components a spare (empty) component list, when there is one.
  static void UseSpareComponentList(Engine::Impl& impl, SceneObject& o);
  // Gives an object without children a spare (empty) child list, when there is one.
  static void UseSpareChildList(Engine::Impl& impl, SceneObject& o);
  // Moves a loaded or cloned tree into the world (no hooks yet).
  static void AdoptTree(Engine::Impl& impl, ObjectTree& tree);
  // Brings every component of `root`'s subtree in line with its active/enabled state:
  // OnCreate, OnEnable or OnDisable as needed; ends sequences of objects now inactive.
  static void SyncSubtree(Engine::Impl& impl, SceneObject& root);
  static void SyncComponent(Engine::Impl& impl, Component& c);
  // Destroy requested: marks the subtree and ends its sequences; hooks run in phase 8.
  // Lists `o` on the move watch (once until the watcher clears the list).
  static void NoteMoved(Engine::Impl& impl, SceneObject& o);
  static void MarkDestroyed(Engine::Impl& impl, SceneObject& root);
  static void MarkDestroyed(Engine::Impl& impl, Component& c);
  // Runs OnDisable and OnDestroy now and leaves the objects to be freed.
  static void DestroyNow(Engine::Impl& impl, SceneObject& root);
  static void DestroyNow(Engine::Impl& impl, Component& c);
  // Frees finalized objects and components, when no callback is on the stack.
  static void FreeDestroyed(Engine::Impl& impl);
  static void StartPending(Engine::Impl& impl);
  // Calls `hook` on every started, live behaviour that was in the world when the walk began.
  static void WalkBehaviours(Engine::Impl& impl, void (Behaviour::*hook)());
  static void PhysicsHook(Engine::Impl& impl) { WalkBehaviours(impl, &Behaviour::OnPhysicsStep); }
  static void FrameHook(Engine::Impl& impl) { WalkBehaviours(impl, &Behaviour::OnFrame); }
  static void AfterFrameHook(Engine::Impl& impl) { WalkBehaviours(impl, &Behaviour::OnAfterFrame); }
  // Pre-order list of `root`'s subtree in a buffer reserved for the current nesting level.
  class SubtreeWalk {
   public:
    SubtreeWalk(Engine::Impl& impl, SceneObject& root);
    ~SubtreeWalk();
    SubtreeWalk(const SubtreeWalk&) = delete;
    SubtreeWalk& operator=(const SubtreeWalk&) = delete;
    const std::vector<SceneObject*>& objects() const { return list_; }

   private:
    Engine::Impl& impl_;
    std::vector<SceneObject*>& list_;
  };
  static void RunPendingDestroys(Engine::Impl& impl);
};

}  // namespace engine
