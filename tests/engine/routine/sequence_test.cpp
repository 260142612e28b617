#include <gtest/gtest.h>

#include "engine/platform/allocation_count.h"
#include "tests/engine/core/probe.h"

namespace engine::testing {
namespace {

// Notes "<label>:<what>@<frameCount>" so tests can see when each step ran.
void At(Probe* p, const std::string& what) {
  p->Note(what + "@" + std::to_string(p->time().frameCount));
}

Sequence WaitSeconds(Probe* p, float s) {
  At(p, "begin");
  co_await Wait(s);
  At(p, "waited");
}

Sequence WaitFrames(Probe* p, int n) {
  for (int i = 0; i < n; ++i) {
    co_await NextFrame();
    At(p, "next");
  }
}

Sequence WaitEnd(Probe* p) {
  co_await EndOfFrame();
  At(p, "end");
  co_await EndOfFrame();
  At(p, "end");
}

// Sets a flag when the coroutine frame goes away, to prove frames are destroyed.
struct FrameGuard {
  bool* flag;
  ~FrameGuard() { *flag = true; }
};

Sequence Forever(Probe* p, bool* frameGone) {
  FrameGuard guard{frameGone};
  for (;;) {
    co_await NextFrame();
    At(p, "tick");
  }
}

// Stops from inside: the code up to the next wait still runs, then the sequence ends.
Sequence StopsItself(Probe* p, int how) {
  At(p, "begin");
  co_await NextFrame();
  if (how == 0) p->StopAllSequences();
  if (how == 1) p->object().SetActive(false);
  if (how == 2) p->engine().Destroy(p->object());
  if (how == 3) p->object().transform().parent()->object().SetActive(false);
  At(p, "after-stop");
  co_await NextFrame();
  At(p, "never");
}

TEST(Sequences, WaitsCountGameTime) {
  struct Case {
    float wait;
    float dt;
    int64_t resumeFrame;  // frameCount seen when it resumes
  };
  const Case cases[] = {
      {1.0f, 1.0f / 60.0f, 59},  // 60 frames of 1/60 s are one second
      {1.0f, 0.02f, 49},         // 50 float steps of 0.02 fall just short without the margin
      {0.5f, 0.1f, 4},          {0.0f, 0.1f, 0},
      {-3.0f, 0.1f, 0},         {0.05f, 1.0f, 0},  // a long frame covers the whole wait
      {0.3f, 0.0f, -1},                            // paused game time: never
  };
  for (const Case& c : cases) {
    EngineFixture f;
    Probe& p = f.MakeProbe("p");
    p.log = &f.log;
    f.log.clear();
    p.StartSequence(WaitSeconds(&p, c.wait));
    for (int i = 0; i < 100; ++i) f.engine->Step(c.dt);
    HookLog expected = {"p:begin@0"};
    if (c.resumeFrame >= 0) expected.push_back("p:waited@" + std::to_string(c.resumeFrame));
    HookLog seqOnly;
    for (auto& l : f.log)
      if (l.find('@') != std::string::npos) seqOnly.push_back(l);
    EXPECT_EQ(seqOnly, expected) << "wait " << c.wait << " dt " << c.dt;
  }
}

TEST(Sequences, NextFrameAndEndOfFrame) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  p.onFrame = [](Probe& self) {
    if (self.time().frameCount == 1) {
      self.StartSequence(WaitFrames(&self, 2));  // from OnFrame: next frame at the earliest
      self.StartSequence(WaitSeconds(&self, 0.0f));
    }
  };
  p.StartSequence(WaitEnd(&p));
  f.log.clear();
  for (int i = 0; i < 4; ++i) f.engine->Step(0.02f);
  HookLog seqOnly;
  for (auto& l : f.log)
    if (l.find('@') != std::string::npos) seqOnly.push_back(l);
  EXPECT_EQ(seqOnly,
            (HookLog{"p:end@0", "p:begin@1", "p:end@1", "p:next@2", "p:waited@2", "p:next@3"}));
}

TEST(Sequences, EndOfFrameComesAfterOnAfterFrameOfTheSameFrame) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  p.onFrame = [](Probe& self) {
    if (self.time().frameCount == 0) self.StartSequence(WaitEnd(&self));
  };
  f.log.clear();
  f.engine->Step(0.02f);
  EXPECT_EQ(f.log, (HookLog{"p:Start", "p:PhysicsStep", "p:Frame", "p:AfterFrame", "p:end@0"}));
}

TEST(Sequences, StartRunsAtOnceUpToTheFirstWait) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  f.log.clear();
  const SequenceId id = p.StartSequence(WaitSeconds(&p, 1.0f));
  EXPECT_TRUE(id);
  EXPECT_EQ(f.log, (HookLog{"p:begin@0"}));
  EXPECT_EQ(f.engine->runningSequenceCount(), 1u);
}

TEST(Sequences, StartOnAnInactiveObjectDoesNothing) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  p.object().SetActive(false);
  f.log.clear();
  EXPECT_FALSE(p.StartSequence(WaitSeconds(&p, 1.0f)));
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.engine->runningSequenceCount(), 0u);
}

TEST(Sequences, EndedFromInsideTheRunningSequence) {
  const char* how[] = {"StopAllSequences", "deactivate own object", "destroy own object",
                       "deactivate parent"};
  for (int i = 0; i < 4; ++i) {
    EngineFixture f;
    SceneObject& parent = f.engine->CreateObject("parent");
    Probe& p = f.MakeProbe("p", &parent);
    p.StartSequence(StopsItself(&p, i));
    for (int k = 0; k < 4; ++k) f.engine->Step(0.02f);
    HookLog seqOnly;
    for (auto& l : f.log)
      if (l.find('@') != std::string::npos) seqOnly.push_back(l);
    EXPECT_EQ(seqOnly, (HookLog{"p:begin@0", "p:after-stop@0"})) << how[i];
    EXPECT_EQ(f.engine->runningSequenceCount(), 0u) << how[i];
  }
}

TEST(Sequences, EndedFromOutside) {
  struct Case {
    const char* name;
    std::function<void(EngineFixture&, Probe& owner, SequenceId a)> stop;
    std::size_t left;  // sequences still running afterwards
  };
  const Case cases[] = {
      {"StopAllSequences", [](EngineFixture&, Probe& p, SequenceId) { p.StopAllSequences(); }, 0},
      {"StopSequence stops only that one",
       [](EngineFixture&, Probe& p, SequenceId a) { p.StopSequence(a); }, 1},
      {"deactivating an ancestor",
       [](EngineFixture&, Probe& p, SequenceId) {
         p.transform().parent()->object().SetActive(false);
       },
       0},
      {"destroying the object",
       [](EngineFixture& f, Probe& p, SequenceId) { f.engine->Destroy(p.object()); }, 0},
      {"destroying the behaviour",
       [](EngineFixture& f, Probe& p, SequenceId) { f.engine->Destroy(p); }, 0},
      {"disabling the behaviour keeps them",
       [](EngineFixture&, Probe& p, SequenceId) { p.SetEnabled(false); }, 2},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    SceneObject& parent = f.engine->CreateObject("parent");
    Probe& p = f.MakeProbe("p", &parent);
    bool goneA = false, goneB = false;
    const SequenceId a = p.StartSequence(Forever(&p, &goneA));
    p.StartSequence(Forever(&p, &goneB));
    f.engine->Step(0.02f);
    c.stop(f, p, a);
    f.engine->Step(0.02f);
    EXPECT_EQ(f.engine->runningSequenceCount(), c.left) << c.name;
    EXPECT_EQ(goneA, c.left < 2) << c.name << ": frame of a stopped sequence is destroyed";
  }
}

TEST(Sequences, StopAllFromInsideEndsSiblingsToo) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  bool gone = false;
  p.StartSequence(Forever(&p, &gone));
  p.StartSequence(StopsItself(&p, 0));
  for (int k = 0; k < 3; ++k) f.engine->Step(0.02f);
  EXPECT_TRUE(gone);
  EXPECT_EQ(f.engine->runningSequenceCount(), 0u);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

Sequence CountAfterFrames(int* count, int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  ++*count;
}

// A behaviour that starts a short sequence every frame (a colour pulse, a sound on a clone)
// reuses the frames of those that ended: once as many as run at once have been made, starting
// more allocates nothing.
TEST(Sequences, FramesOfEndedSequencesAreReused) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "frames come from the heap under AddressSanitizer";
#endif
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  int count = 0;
  auto frame = [&] {
    f.log.clear();  // the fixture's record of hooks keeps its room
    p.StartSequence(CountAfterFrames(&count, 3));
    f.engine->Step(1.0f / 60.0f);
  };
  for (int i = 0; i < 30; ++i) frame();  // the pool and the scheduler's lists grow
  const AllocationMeter meter;
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(meter.count(), 0u);
  EXPECT_EQ(count, 128);  // all but the two started last have ended
}

}  // namespace
}  // namespace engine::testing
