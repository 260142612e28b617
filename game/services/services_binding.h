#pragma once
// The engine whose services (log, stored settings, analytics clients, reachability) the static
// facades of the publisher layer use. The facades are process-wide, so the binding is too. The
// game binds its engine as soon as the engine exists, so a run reports from its first frame
// whichever scene it starts in; a MyAnalytics or MyAds behaviour binds its own engine again when
// it is created. The binding is cleared when that engine is destroyed (never left pointing at a
// dead engine). With no engine bound, the facades still update their own state and raise their
// events, but skip every service call: no log line, no stored setting, no analytics report.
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
