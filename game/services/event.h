#pragma once
// Events of the publisher layer: ordered handler lists, raised in subscription order.
//
// Event<Args...> is a plain list for use on the game thread (subscribe is read, combine, write).
// AtomicEvent<Args...> swaps an immutable handler list with compare-and-swap, so subscribing and
// unsubscribing are atomic; raising walks the list that was current when the raise began.
//
// Both can be created holding one empty handler, so raising never needs a check for listeners.
// Unsubscribing removes the most recent occurrence of an equal handler; one that is not
// subscribed changes nothing.
#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "game/services/delegate.h"
#include "game/services/scoped_connection.h"

namespace Quillmoor::Scripts::Utils {

struct WithEmptyHandler {};

namespace detail {
template <class H>
std::vector<H> Appended(const std::vector<H>& list, const H& handler) {
  std::vector<H> out(list);
  out.push_back(handler);
  return out;
}
// False when the handler is not in the list.
template <class H>
bool RemoveLast(std::vector<H>& list, const H& handler) {
  auto it = std::find(list.rbegin(), list.rend(), handler);
  if (it == list.rend()) return false;
  list.erase(std::next(it).base());
  return true;
}
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Handler = Delegate<Args...>;

  Event() = default;
  explicit Event(WithEmptyHandler) : handlers_{Handler()} {}

  void Add(const Handler& handler) { handlers_ = detail::Appended(handlers_, handler); }
  void Remove(const Handler& handler) {
    auto list = handlers_;
    if (detail::RemoveLast(list, handler)) handlers_ = std::move(list);
  }
  Event& operator+=(const Handler& handler) {
    Add(handler);
    return *this;
  }
  Event& operator-=(const Handler& handler) {
    Remove(handler);
    return *this;
  }
  [[nodiscard]] ScopedConnection Connect(const Handler& handler) {
    Add(handler);
    return ScopedConnection([this, handler] { Remove(handler); });
  }

  // Handlers added or removed by a handler take effect from the next raise.
  void Raise(Args... args) const {
    const auto snapshot = handlers_;
    for (const Handler& h : snapshot) h(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  std::size_t handlerCount() const { return handlers_.size(); }

 private:
  std::vector<Handler> handlers_;
};

template <class... Args>
class AtomicEvent {
 public:
  using Handler = Delegate<Args...>;
  using List = std::vector<Handler>;

  AtomicEvent() : handlers_(std::make_shared<const List>()) {}
  explicit AtomicEvent(WithEmptyHandler)
      : handlers_(std::make_shared<const List>(List{Handler()})) {}
  AtomicEvent(const AtomicEvent&) = delete;
  AtomicEvent& operator=(const AtomicEvent&) = delete;

  void Add(const Handler& handler) {
    auto current = handlers_.load();
    std::shared_ptr<const List> next;
    do {
      next = std::make_shared<const List>(detail::Appended(*current, handler));
    } while (!handlers_.compare_exchange_weak(current, next));
  }
  void Remove(const Handler& handler) {
    auto current = handlers_.load();
    std::shared_ptr<const List> next;
    do {
      List list = *current;
      if (!detail::RemoveLast(list, handler)) return;
      next = std::make_shared<const List>(std::move(list));
    } while (!handlers_.compare_exchange_weak(current, next));
  }
  AtomicEvent& operator+=(const Handler& handler) {
    Add(handler);
    return *this;
  }
  AtomicEvent& operator-=(const Handler& handler) {
    Remove(handler);
    return *this;
  }
  [[nodiscard]] ScopedConnection Connect(const Handler& handler) {
    Add(handler);
    return ScopedConnection([this, handler] { Remove(handler); });
  }

  void Raise(Args... args) const {
    const auto snapshot = handlers_.load();
    for (const Handler& h : *snapshot) h(args...);
  }
  void operator()(Args... args) const { Raise(args...); }

  std::size_t handlerCount() const { return handlers_.load()->size(); }
  // Back to the state at creation (tests that share the process-wide facades).
  void Clear(bool keepEmptyHandler = true) {
    handlers_.store(std::make_shared<const List>(keepEmptyHandler ? List{Handler()} : List{}));
  }

 private:
  std::atomic<std::shared_ptr<const List>> handlers_;
};

}  // namespace Quillmoor::Scripts::Utils
