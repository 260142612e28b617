/*
 * Checks the events that carry messages between parts of the game: typed process-wide channels,
 * one for each record type, and the stand-alone events that facades offer. A handler is a delegate
 * made of a target and an operation, added with += or Connect and called in order of subscription
 * when the event is raised. The channels outlive a test, so each test removes its handlers before
 * their targets go out of scope. The last tests cover changes made from several threads and from
 * inside a raise.
 */
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/services/event.h"
#include "game/services/global_events.h"

namespace {

using Quillmoor::Scripts::Utils::AtomicEvent;
using Quillmoor::Scripts::Utils::Delegate;
using Quillmoor::Scripts::Utils::Event;
using Quillmoor::Scripts::Utils::GlobalEvents;
using Quillmoor::Scripts::Utils::GlobalEventsMaitenance;
using Quillmoor::Scripts::Utils::ScopedConnection;
using Quillmoor::Scripts::Utils::WithEmptyHandler;

// Each test uses its own record types, so the process-wide channels do not meet.
struct Ping {
  int value = 0;
};
struct Pong {
  int value = 0;
};
struct Unraised {};
struct Registered {};
struct Twice {};
struct Scoped {};
struct Copied {
  std::string text;
};

// Writes down what it hears, with its name in front. The calls list is declared first, so a
// listener is created as {{}, "a"}.
struct Listener {
  std::vector<std::string> calls;
  std::string name;
  void OnPing(Ping p) { calls.push_back(name + ":ping" + std::to_string(p.value)); }
  void OnPong(Pong p) { calls.push_back(name + ":pong" + std::to_string(p.value)); }
  void OnScoped(Scoped) { calls.push_back(name); }
  void OnRegistered(Registered) {}
};

// True when the channel for T exists and stands in the global list exactly once, so a double
// registration fails just as a missing one does.
template <class T>
bool IsRegistered() {
  const auto& all = GlobalEventsMaitenance::globalEvents();
  const auto* channel = GlobalEvents<T>::existingInstance();
  return channel && std::count(all.begin(), all.end(), channel) == 1;
}

// Compares the size of the list instead of expecting it to be empty, because other tests in the
// same process may have registered channels already.
TEST(EventBus, RaisingWithoutHandlersDoesNothingAndDoesNotRegister) {
  const std::size_t before = GlobalEventsMaitenance::globalEvents().size();
  GlobalEvents<Unraised>::Call(Unraised{});
  EXPECT_EQ(GlobalEventsMaitenance::globalEvents().size(), before);
  EXPECT_FALSE(IsRegistered<Unraised>());
}

// Registration belongs to the first handler, but going back to zero handlers does not undo it. The
// third += therefore meets a channel already in the list and must not add it again.
TEST(EventBus, FirstSubscriptionRegistersTheChannelOnce) {
  Listener a{{}, "a"};
  auto handler = Delegate<Registered>::Bind<&Listener::OnRegistered>(&a);
  const std::size_t before = GlobalEventsMaitenance::globalEvents().size();
  GlobalEvents<Registered>::Happened += handler;
  GlobalEvents<Registered>::Happened += handler;
  GlobalEvents<Registered>::Happened -= handler;
  GlobalEvents<Registered>::Happened -= handler;
  GlobalEvents<Registered>::Happened += handler;  // empty again, then a new first handler
  EXPECT_EQ(GlobalEventsMaitenance::globalEvents().size(), before + 1);
  EXPECT_TRUE(IsRegistered<Registered>());
  // The handler points to a local listener, so it must not stay in the channel after the test.
  GlobalEvents<Registered>::Happened -= handler;
}

// The handlers run as a, b, a. Removing a takes the later one and leaves a, b; taking the earlier
// one would leave b, a. The test needs this exact order to tell the two apart.
TEST(EventBus, HandlerSubscribedTwiceIsCalledTwiceUntilOneUnsubscription) {
  std::vector<std::string> calls;
  struct Named {
    std::vector<std::string>* calls;
    std::string name;
    void OnTwice(Twice) { calls->push_back(name); }
  } a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"};
  auto& happened = GlobalEvents<Twice>::Happened;
  happened += Delegate<Twice>::Bind<&Named::OnTwice>(&a);
  happened += Delegate<Twice>::Bind<&Named::OnTwice>(&b);
  happened += Delegate<Twice>::Bind<&Named::OnTwice>(&a);
  GlobalEvents<Twice>::Call(Twice{});
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));

  // A new delegate to the same target and operation is "that handler"; its most recent
  // occurrence goes. Removing one that is not subscribed changes nothing.
  happened -= Delegate<Twice>::Bind<&Named::OnTwice>(&a);
  happened -= Delegate<Twice>::Bind<&Named::OnTwice>(&c);
  calls.clear();
  GlobalEvents<Twice>::Call(Twice{});
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  happened -= Delegate<Twice>::Bind<&Named::OnTwice>(&a);
  happened -= Delegate<Twice>::Bind<&Named::OnTwice>(&b);
  EXPECT_EQ(happened.handlerCount(), 0u);
}

// The raises alternate between the types, so a shared channel would show up as extra or misplaced
// entries.
TEST(EventBus, RecordTypesHaveIndependentChannels) {
  Listener a{{}, "a"};
  auto ping = GlobalEvents<Ping>::Happened.Connect(Delegate<Ping>::Bind<&Listener::OnPing>(&a));
  auto pong = GlobalEvents<Pong>::Happened.Connect(Delegate<Pong>::Bind<&Listener::OnPong>(&a));
  GlobalEvents<Ping>::Call(Ping{1});
  GlobalEvents<Pong>::Call(Pong{2});
  GlobalEvents<Ping>::Call(Ping{3});
  EXPECT_EQ(a.calls, (std::vector<std::string>{"a:ping1", "a:pong2", "a:ping3"}));
}

// The second raise happens after the inner block has ended, so the count must stay at 1.
TEST(EventBus, ScopedConnectionUnsubscribesWhenItGoes) {
  Listener a{{}, "a"};
  {
    ScopedConnection c =
        GlobalEvents<Scoped>::Happened.Connect(Delegate<Scoped>::Bind<&Listener::OnScoped>(&a));
    GlobalEvents<Scoped>::Call(Scoped{});
  }
  GlobalEvents<Scoped>::Call(Scoped{});
  EXPECT_EQ(a.calls.size(), 1u);
  EXPECT_EQ(GlobalEvents<Scoped>::Happened.handlerCount(), 0u);
}

std::vector<std::string> g_seen;
void Spoil(Copied c) {
  c.text = "spoilt";
  g_seen.push_back(c.text);
}
void Read(Copied c) {
  g_seen.push_back(c.text);
}

// Spoil has to run before Read. If the two shared one record, Read would then see "spoilt" instead
// of "fresh".
TEST(EventBus, EveryHandlerGetsItsOwnCopy) {
  GlobalEvents<Copied>::Happened += &Spoil;
  GlobalEvents<Copied>::Happened += &Read;
  GlobalEvents<Copied>::Call(Copied{"fresh"});
  EXPECT_EQ(g_seen, (std::vector<std::string>{"spoilt", "fresh"}));
  GlobalEvents<Copied>::Happened -= &Spoil;
  GlobalEvents<Copied>::Happened -= &Read;
}

int g_count = 0;
void Count() {
  ++g_count;
}

// Four threads add 200 handlers each, which with the empty one makes 801; a lost update would
// leave fewer. They then remove 199 each, so 4 remain and one raise counts to 4. The counter is a
// plain int, which is enough because the raise happens after the threads are joined.
TEST(FacadeEvent, StartsWithOneEmptyHandlerAndSwapsSubscriptionsAtomically) {
  AtomicEvent<> event{WithEmptyHandler{}};
  EXPECT_EQ(event.handlerCount(), 1u);
  event.Raise();  // no listener: nothing to check first

  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&event] {
      for (int i = 0; i < kPerThread; ++i) event += &Count;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(event.handlerCount(), 1u + kThreads * kPerThread);

  // The old threads are already joined, and joining one again would throw, so they are dropped
  // before the new ones are added.
  threads.clear();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&event] {
      for (int i = 0; i < kPerThread - 1; ++i) event -= &Count;
    });
  for (auto& t : threads) t.join();
  g_count = 0;
  event.Raise();
  EXPECT_EQ(g_count, kThreads);
}

// Each run adds the handler once more. The first raise calls one copy and leaves two; the second
// calls those two, giving 1 + 2 = 3. If a raise also reached handlers added during it, this one
// would never end.
TEST(FacadeEvent, HandlerAddedDuringARaiseRunsFromTheNextRaise) {
  Event<> plain{WithEmptyHandler{}};
  struct Adder {
    Event<>* e;
    int calls = 0;
    void Run() {
      ++calls;
      *e += Delegate<>::Bind<&Adder::Run>(this);
    }
  } adder{&plain};
  plain += Delegate<>::Bind<&Adder::Run>(&adder);
  plain.Raise();
  EXPECT_EQ(adder.calls, 1);
  plain.Raise();
  EXPECT_EQ(adder.calls, 3);
}

}  // namespace
