#pragma once
// A behaviour that records its hooks and can run a callback from each, for lifecycle tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine::testing {

using HookLog = std::vector<std::string>;

class Probe : public Behaviour {
 public:
  std::string label = "probe";
  HookLog* log = nullptr;
  std::function<void(Probe&)> onCreate, onEnable, onStart, onFrame, onPhysics, onAfter, onDisable,
      onDestroy;

  void OnCreate() override { Hook("Create", onCreate); }
  void OnEnable() override { Hook("Enable", onEnable); }
  void OnStart() override { Hook("Start", onStart); }
  void OnFrame() override { Hook("Frame", onFrame); }
  void OnPhysicsStep() override { Hook("PhysicsStep", onPhysics); }
  void OnAfterFrame() override { Hook("AfterFrame", onAfter); }
  void OnDisable() override { Hook("Disable", onDisable); }
  void OnDestroy() override { Hook("Destroy", onDestroy); }

  void Note(const std::string& what) {
    if (log) log->push_back(label + ":" + what);
  }

 private:
  void Hook(const char* name, const std::function<void(Probe&)>& fn) {
    Note(name);
    if (fn) fn(*this);
  }
};

// Records the subsystem hooks of each frame.
class ProbeSubsystem : public Subsystem {
 public:
  explicit ProbeSubsystem(HookLog& log) : log_(log) {}
  void OnSceneLoaded(int i) override { log_.push_back("sub:SceneLoaded " + std::to_string(i)); }
  void PhysicsStep(float) override { log_.push_back("sub:PhysicsStep"); }
  void DispatchInput() override { log_.push_back("sub:Input"); }
  void UpdateNavigation(float) override { log_.push_back("sub:Navigation"); }
  void UpdateAnimation(float) override { log_.push_back("sub:Animation"); }
  void UpdateAudio(float) override { log_.push_back("sub:Audio"); }
  void Render() override { log_.push_back("sub:Render"); }
  void EndFrame() override { log_.push_back("sub:EndFrame"); }

 private:
  HookLog& log_;
};

// An engine with no content, quiet services and the probe type registered.
struct EngineFixture {
  TypeRegistry types;
  HookLog log;  // outlives the engine, whose teardown still runs hooks
  std::unique_ptr<Engine> engine;

  explicit EngineFixture(EngineConfig config = {}) {
    types.Add<Probe>("Probe");
    engine = std::make_unique<Engine>(std::move(config), types);
  }
  // Adds a probe that logs from its first hook on; `setup` runs before it is attached.
  Probe& AddProbe(SceneObject& o, std::string label,
                  const std::function<void(Probe&)>& setup = nullptr) {
    auto p = std::make_unique<Probe>();
    p->label = std::move(label);
    p->log = &log;
    if (setup) setup(*p);
    return *static_cast<Probe*>(o.AddComponent(std::move(p)));
  }
  // A new top-level (or child) object named `label` carrying one probe.
  Probe& MakeProbe(std::string label, SceneObject* parent = nullptr,
                   const std::function<void(Probe&)>& setup = nullptr) {
    SceneObject& o = engine->CreateObject(label, parent);
    return AddProbe(o, std::move(label), setup);
  }
};

}  // namespace engine::testing
