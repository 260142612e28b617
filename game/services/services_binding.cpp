#include "game/services/services_binding.h"

#include "engine/core/engine.h"
#include "engine/core/subsystem.h"

namespace Quillmoor::Scripts::Utils {
namespace {

engine::Engine* g_bound = nullptr;

// Lives as long as its engine; clears the binding when the engine goes away.
class BindingGuard final : public engine::Subsystem {
 public:
  explicit BindingGuard(engine::Engine& engine) : engine_(engine) {}
  ~BindingGuard() override {
    if (g_bound == &engine_) g_bound = nullptr;
  }

 private:
  engine::Engine& engine_;
};

}  // namespace

void ServicesBinding::Bind(engine::Engine& engine) {
  if (!engine.Get<BindingGuard>()) engine.AddSubsystem<BindingGuard>(engine);
  g_bound = &engine;
}

void ServicesBinding::Unbind() {
  g_bound = nullptr;
}

engine::Engine* ServicesBinding::Current() {
  return g_bound;
}

}  // namespace Quillmoor::Scripts::Utils
