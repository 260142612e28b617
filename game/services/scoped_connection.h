#pragma once
// Owns one subscription and removes it when reset, reassigned or destroyed, so a behaviour that
// subscribes to a process-wide event is never called after it is gone.
#include <functional>
#include <utility>

namespace Quillmoor::Scripts::Utils {

class ScopedConnection {
 public:
  ScopedConnection() = default;
  explicit ScopedConnection(std::function<void()> disconnect)
      : disconnect_(std::move(disconnect)) {}
  ScopedConnection(ScopedConnection&& other) noexcept
      : disconnect_(std::exchange(other.disconnect_, nullptr)) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      Reset();
      disconnect_ = std::exchange(other.disconnect_, nullptr);
    }
    return *this;
  }
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ~ScopedConnection() { Reset(); }

  // Unsubscribes now (once).
  void Reset() {
    if (auto disconnect = std::exchange(disconnect_, nullptr)) disconnect();
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

}  // namespace Quillmoor::Scripts::Utils
