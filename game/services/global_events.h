#pragma once
// The event bus: one process-wide channel per event record type T.
//
//   GlobalEvents<OnGameInputEnable>::Happened += Delegate<OnGameInputEnable>::Bind<&X::F>(this);
//   GlobalEvents<OnGameInputEnable>::Call(OnGameInputEnable{false});
//
// Raising reaches every handler subscribed on the channel of T, in subscription order, each with
// its own copy of the record. A channel registers itself in GlobalEventsMaitenance when it gets
// its first handler; a channel is never removed or destroyed. The bus is for the game thread only:
// subscribing is a plain read, combine and write of the handler list. It does not track the
// lifetime of the objects behind its handlers: a behaviour subscribes through Connect and keeps
// the returned connection, which unsubscribes when the behaviour goes away.
#include <memory>
#include <vector>

#include "game/services/delegate.h"
#include "game/services/event.h"
#include "game/services/scoped_connection.h"

namespace Quillmoor::Scripts::Utils {

template <class T = void>
class GlobalEvents;

// The common base of every channel, so channels of different record types share one list.
template <>
class GlobalEvents<void> {
 public:
  virtual ~GlobalEvents() = default;
  GlobalEvents(const GlobalEvents&) = delete;
  GlobalEvents& operator=(const GlobalEvents&) = delete;

 protected:
  GlobalEvents() = default;
};

class GlobalEventsMaitenance {
 public:
  // Every channel that has ever had a handler, each once, in order of first subscription.
  static std::vector<GlobalEvents<>*>& globalEvents();
  // Adds the channel unless it is already listed.
  static void RegisterNewEventSystem(GlobalEvents<>* eventSystem);
};

template <class T>
class GlobalEvents final : public GlobalEvents<void> {
 public:
  using Handler = Delegate<T>;

  // The channel's subscription point: `Happened += handler`, `Happened -= handler`.
  class HappenedEvent {
   public:
    HappenedEvent& operator+=(const Handler& handler) {
      EventSystemInstance().Subscribe(handler);
      return *this;
    }
    HappenedEvent& operator-=(const Handler& handler) {
      EventSystemInstance().Unsubscribe(handler);
      return *this;
    }
    [[nodiscard]] ScopedConnection Connect(const Handler& handler) {
      *this += handler;
      return ScopedConnection([handler] { EventSystemInstance().Unsubscribe(handler); });
    }
    std::size_t handlerCount() const { return EventSystemInstance().m_eventBackingDelegate.size(); }
  };
  static inline HappenedEvent Happened{};

  static void Call(T eventData) { EventSystemInstance().SafeCall(eventData); }

  // The channel of T, or null before its first use.
  static const GlobalEvents* existingInstance() { return s_eventSystemInstance.get(); }

 private:
  GlobalEvents() = default;

  static GlobalEvents& EventSystemInstance() {
    if (!s_eventSystemInstance) s_eventSystemInstance.reset(new GlobalEvents());
    return *s_eventSystemInstance;
  }

  void Subscribe(const Handler& handler) {
    if (m_eventBackingDelegate.empty()) GlobalEventsMaitenance::RegisterNewEventSystem(this);
    m_eventBackingDelegate = detail::Appended(m_eventBackingDelegate, handler);
  }
  void Unsubscribe(const Handler& handler) {
    auto list = m_eventBackingDelegate;
    if (detail::RemoveLast(list, handler)) m_eventBackingDelegate = std::move(list);
  }
  void SafeCall(const T& eventData) const {
    if (m_eventBackingDelegate.empty()) return;
    const auto handlers = m_eventBackingDelegate;  // handlers may change the list while called
    for (const Handler& h : handlers) h(eventData);
  }

  static inline std::unique_ptr<GlobalEvents> s_eventSystemInstance;
  std::vector<Handler> m_eventBackingDelegate;
};

}  // namespace Quillmoor::Scripts::Utils
