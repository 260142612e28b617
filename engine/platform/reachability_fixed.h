#pragma once
// Reachability that does not ask the device: a fixed answer (the default desktop and headless
// service), and a recording one for tests that counts every read.
#include "engine/platform/reachability.h"

namespace engine {

class FixedReachability final : public Reachability {
 public:
  explicit FixedReachability(NetworkReachability value = NetworkReachability::NotReachable)
      : value_(value) {}
  NetworkReachability Current() const override { return value_; }

 private:
  NetworkReachability value_;
};

class RecordingReachability final : public Reachability {
 public:
  explicit RecordingReachability(NetworkReachability value = NetworkReachability::NotReachable)
      : value_(value) {}
  NetworkReachability Current() const override {
    ++reads_;
    return value_;
  }
  void Set(NetworkReachability value) { value_ = value; }
  int reads() const { return reads_; }

 private:
  NetworkReachability value_;
  mutable int reads_ = 0;
};

}  // namespace engine
