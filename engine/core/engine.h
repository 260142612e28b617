#pragma once
// The engine: the world of scene objects, the frame loop, scenes, resources and subsystems.
//
// Engine::Step(dt) runs one frame in this order:
//   0. OnStart for behaviours that have not started yet (a loaded scene's included)
//   1. physics steps of fixedDeltaTime until game time is caught up: behaviours' OnPhysicsStep,
//      then each subsystem's PhysicsStep (the physics world steps and sends trigger and
//      collision callbacks)
//   2. input: subsystems' DispatchInput (pointer events through the UI event system)
//   3. OnStart for behaviours created during phases 1-2, then OnFrame
//   4. timed sequences whose wait has elapsed, or that wait for the next frame
//   5. subsystems' UpdateNavigation, then UpdateAnimation, then UpdateAudio
//   6. OnAfterFrame
//   7. subsystems' Render; then sequences waiting for the end of the frame
//   8. subsystems' EndFrame; deferred destroys; a requested scene load happens here
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/load_result.h"
#include "engine/core/phase_observer.h"
#include "engine/core/reflection.h"
#include "engine/core/services.h"
#include "engine/core/subsystem.h"
#include "engine/routine/sequence.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

namespace engine {

// The folder a resource path is relative to: contentDir/resources ("Sounds/bell",
// "prefabs/auction", pictures) or contentDir itself (prefabs of scenes, clips, controllers,
// materials, mesh files).
enum class ResourceFolder { Resources, Content };

struct EngineConfig {
  std::filesystem::path contentDir;    // holds scenes/, prefabs/, resources/
  std::vector<std::string> buildList;  // scene files relative to contentDir; index = scene number
  Services services;
  float fixedDeltaTime = 0.02f;            // [Units: s]
  glm::vec2 screenSize{1080.0f, 1920.0f};  // [Units: px] portrait
};

class Engine {
 public:
  Engine(EngineConfig config, const TypeRegistry& types);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Runs one frame of `dt` game seconds.
  void Step(float dt);
  // Null for none; the observer must outlive the engine or be unset first.
  void SetPhaseObserver(PhaseObserver* observer);

  const Time& time() const;
  const Services& services() const;  // every pointer set (defaults filled in)
  GameLog& log() const { return *services().log; }
  Diagnostics& diagnostics() const { return *services().diagnostics; }
  StoredSettings& settings() const { return *services().settings; }
  Random& random() const { return *services().random; }
  Haptics& haptics() const { return *services().haptics; }
  const TypeRegistry& types() const;
  const EngineConfig& config() const;
  glm::vec2 screenSize() const;
  void SetScreenSize(glm::vec2 size);

  // Scenes. LoadScene is carried out at the end of the frame; an index outside the build list
  // is reported on the diagnostics and ignored. Objects kept across loads survive. A file that
  // fails to load leaves the current scene as it was. The file format is described in
  // engine/core/scene_loader.h.
  int sceneCount() const;
  int activeSceneIndex() const;  // -1 before the first load
  const std::string& activeSceneName() const;
  // The file the active scene was loaded from; empty for a scene loaded from text.
  const std::filesystem::path& activeSceneFile() const;
  void LoadScene(int index);
  bool isSceneLoadPending() const;
  // Loads now (start-up, tests). On failure nothing of the file is left in the world.
  LoadResult LoadSceneNow(int index);
  // Loads scene JSON text as if it were scene `index` of the build list (tests, fuzzing).
  LoadResult LoadSceneFromText(std::string_view json, std::string label, int index = 0);
  // Validates a scene or prefab file without creating live objects (content checks).
  LoadResult CheckFile(const std::filesystem::path& file);

  // Objects.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Deep copy of `original` (its root named with "(Clone)" appended) under `parent`, keeping the
  // local transform. References inside the copy point into the copy.
  SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);
  // Takes effect at the end of the frame (or after `delay` game seconds): OnDisable and
  // OnDestroy run then and Refs read null afterwards. From the request on, the object is not
  // found by lookups, gets no frame hooks and its sequences have ended.
  void Destroy(SceneObject& object, float delay = 0.0f);
  void Destroy(Component& component, float delay = 0.0f);
  // Keeps the object's top-level ancestor alive across scene loads.
  void KeepAcrossLoads(SceneObject& object);
  // The first active object with that name, or at that "A/B/C" path.
  SceneObject* FindObject(std::string_view nameOrPath) const;
  std::vector<SceneObject*> roots() const;                  // top-level objects, in creation order
  void CollectRoots(std::vector<SceneObject*>& out) const;  // the same into `out`, emptied first
  // Moves on whenever any transform or object layer changes, so subsystems can tell cheaply
  // that nothing in the scene moved since they last looked.
  uint64_t sceneChangeCount() const;
  // The move watch, for the one subsystem that follows objects as they change (the physics
  // world). Once started, each object whose transform, parent or layer changes, or that is
  // asked to be destroyed (itself or one of its components), is listed once, in the order of
  // its first change, until ClearMoved. Changes below an object are not listed with it: a
  // watcher walks the children of what it finds listed.
  void WatchMoves();
  const std::vector<Ref<SceneObject>>& movedObjects() const;
  void ClearMoved();
  // Every component of type T on live objects, in creation order.
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachComponent(
        [&out](Component& c) {
          if (auto* t = ComponentCast<T>(&c)) out.push_back(t);
        },
        includeInactive);
    return out;
  }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    auto all = FindAll<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  void ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive) const;
  // The components of type T that are live (enabled, on an object active in the hierarchy: between
  // their OnEnable and OnDisable), in creation order. The engine keeps this list as components
  // are enabled, disabled, deactivated and destroyed, so reading it walks nothing. A component
  // whose destroy is pending stays listed until the end of the frame (isActiveAndEnabled() is
  // false then). The list changes while hooks run: read it through FindLive to call into code.
  template <class T>
  const std::vector<Component*>& LiveComponents() const {
    return LiveList(std::type_index(typeid(T)), false,
                    [](const Component& c) { return ComponentCast<T>(&c) != nullptr; });
  }
  // The components of type T that are in the world: from OnCreate until they are destroyed,
  // enabled or not, on active objects or not, in creation order. Outside hooks, those on objects
  // active in the hierarchy are what FindAll<T>() finds.
  template <class T>
  const std::vector<Component*>& CreatedComponents() const {
    return LiveList(std::type_index(typeid(T)), true,
                    [](const Component& c) { return ComponentCast<T>(&c) != nullptr; });
  }
  // LiveComponents<T>() without the components whose destroy is pending, as it was when called:
  // hooks may change the lists while it is read. It is kept in a buffer the engine reuses, so
  // once the buffers have grown, reading it allocates nothing. Hold it for one walk only.
  template <class T>
  class LiveSnapshot;
  template <class T>
  LiveSnapshot<T> FindLive() const {
    return LiveSnapshot<T>(*this, AcquireSnapshot(LiveComponents<T>()));
  }

  // Resources under contentDir/resources. A path that names nothing or would leave that folder
  // gives nothing.
  const SceneObject* LoadPrefab(std::string_view path);  // "prefabs/auction"
  // Between frames: forgets every file kept after its first read (resource prefabs, and through
  // the subsystems models, clips, controllers, what the renderer uploaded), so that the next
  // load reads what is on disk now. Running objects keep what they hold.
  void ForgetLoadedFiles();
  // The one way every loader finds its file: `path` (plus `extension` unless it already ends so)
  // in `folder`, when that is an existing regular file. Absolute paths, ".." segments,
  // backslashes, and symlinks whose target lies outside the folder give nothing.
  std::optional<std::filesystem::path> ResolveResource(
      std::string_view path, std::string_view extension,
      ResourceFolder folder = ResourceFolder::Resources) const;

  // Subsystems, called in the order they were added.
  template <class T, class... A>
  T& AddSubsystem(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    AddSubsystem(std::type_index(typeid(T)), std::move(owned));
    return ref;
  }
  template <class T>
  T* Get() const {
    return static_cast<T*>(FindSubsystem(std::type_index(typeid(T))));
  }

  // Timed sequences (used through Behaviour).
  SequenceId StartSequence(Behaviour& owner, Sequence sequence);
  void StopSequence(Behaviour& owner, SequenceId id);
  void StopAllSequences(Behaviour& owner);
  std::size_t runningSequenceCount() const;

  struct Impl;

 private:
  friend class EngineInternals;
  void AddSubsystem(std::type_index type, std::unique_ptr<Subsystem> subsystem);
  Subsystem* FindSubsystem(std::type_index type) const;
  const std::vector<Component*>& LiveList(std::type_index type, bool created,
                                          bool (*matches)(const Component&)) const;
  // Snapshots nest (a hook may take one while another is read) and end in reverse order.
  std::span<Component* const> AcquireSnapshot(const std::vector<Component*>& live) const;
  void ReleaseSnapshot() const;
  std::unique_ptr<Impl> impl_;
};

template <class T>
class Engine::LiveSnapshot {
 public:
  class Iterator {
   public:
    explicit Iterator(Component* const* at) : at_(at) {}
    T* operator*() const { return static_cast<T*>(*at_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    Component* const* at_;
  };

  LiveSnapshot(const LiveSnapshot&) = delete;
  LiveSnapshot& operator=(const LiveSnapshot&) = delete;
  ~LiveSnapshot() { engine_.ReleaseSnapshot(); }

  Iterator begin() const { return Iterator(items_.data()); }
  Iterator end() const { return Iterator(items_.data() + items_.size()); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](std::size_t i) const { return static_cast<T*>(items_[i]); }

 private:
  friend class Engine;
  LiveSnapshot(const Engine& engine, std::span<Component* const> items)
      : engine_(engine), items_(items) {}
  const Engine& engine_;
  std::span<Component* const> items_;
};

}  // namespace engine
