#pragma once
// A comparable handler: an instance pointer plus a member function, or a free function.
// Two delegates are equal when they call the same operation on the same target, so a handler can
// be unsubscribed by value, whatever wrapper it was passed in.
//
//   auto d = Delegate<int>::Bind<&Counter::Add>(&counter);   // member of an instance
//   auto f = Delegate<int>(&LogValue);                       // free function
#include <utility>

namespace Quillmoor::Scripts::Utils {

template <class... Args>
class Delegate {
 public:
  using FreeFunction = void (*)(Args...);

  // The empty handler: does nothing.
  Delegate() : thunk_(&CallNothing) {}
  Delegate(FreeFunction fn) : free_(fn), thunk_(fn ? &CallFree : &CallNothing) {}

  template <auto Method, class C>
  static Delegate Bind(C* instance) {
    Delegate d;
    d.instance_ = instance;
    d.thunk_ = &CallMember<Method, C>;
    return d;
  }

  void operator()(Args... args) const { thunk_(*this, std::forward<Args>(args)...); }

  const void* target() const { return instance_; }
  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.instance_ == b.instance_ && a.free_ == b.free_ && a.thunk_ == b.thunk_;
  }

 private:
  using Thunk = void (*)(const Delegate&, Args...);

  static void CallNothing(const Delegate&, Args...) {}
  static void CallFree(const Delegate& d, Args... args) { d.free_(std::forward<Args>(args)...); }
  template <auto Method, class C>
  static void CallMember(const Delegate& d, Args... args) {
    (static_cast<C*>(d.instance_)->*Method)(std::forward<Args>(args)...);
  }

  void* instance_ = nullptr;
  FreeFunction free_ = nullptr;
  Thunk thunk_;
};

}  // namespace Quillmoor::Scripts::Utils
