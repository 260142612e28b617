#pragma once
// The engine whose services (log, stored settings, analytics clients, reachability) the static
// facades of the publisher layer use. The facades are process-wide, so the binding is too: a
// MyAnalytics or MyAds behaviour binds its engine when it is created, and the binding is cleared
// when that engine is destroyed (never left pointing at a dead engine). With no engine bound,
// the facades still update their own state and raise their events, but skip every service
// call: no log line, no stored setting, no analytics report.
namespace engine {
class Engine;
}

namespace Quillmoor::Scripts::Utils {

class ServicesBinding {
 public:
  // Binds `engine` (replacing any other) until it is destroyed or Unbind is called.
  static void Bind(engine::Engine& engine);
  static void Unbind();
  // The bound engine, or null.
  static engine::Engine* Current();
};

}  // namespace Quillmoor::Scripts::Utils
