#pragma once
// The device's network reachability, read afresh on every call.
namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrier, ReachableViaLocalArea };

// Any reachability at all (carrier data or local network).
inline bool IsReachable(NetworkReachability r) {
  return r != NetworkReachability::NotReachable;
}

class Reachability {
 public:
  virtual ~Reachability() = default;
  virtual NetworkReachability Current() const = 0;
};

}  // namespace engine
