#pragma once
// An engine subsystem (physics, navigation, animation, audio, UI, rendering) is called at fixed
// points of Engine::Step. Subsystems are added when the engine is created and called in the
// order they were added.
namespace engine {

class Engine;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // A scene load: after the old scene's objects are destroyed, before the new scene's objects
  // are created (whatever was built from the old scene is stale now).
  virtual void OnSceneUnloaded() {}
  // After a scene file's objects are created and their OnCreate/OnEnable ran (navmesh build).
  virtual void OnSceneLoaded(int /*sceneIndex*/) {}
  // Phase 1, once per physics step, after the behaviours' OnPhysicsStep: step, then callbacks.
  virtual void PhysicsStep(float /*fixedDt*/) {}
  // Phase 2: pointer events through the UI event system.
  virtual void DispatchInput() {}
  // Phase 5: navigation agents, then animation, then audio playback positions.
  virtual void UpdateNavigation(float /*dt*/) {}
  virtual void UpdateAnimation(float /*dt*/) {}
  virtual void UpdateAudio(float /*dt*/) {}
  // Phase 7: draw (window only).
  virtual void Render() {}
  // Phase 8, before deferred destroys are carried out.
  virtual void EndFrame() {}
  // Between frames: the content files may have changed on disk. Drop what was kept of them, so
  // the next use reads them again; what objects already hold stays theirs.
  virtual void ForgetFiles() {}
};

}  // namespace engine
