/*
 * Pins down the order in which the engine calls hooks, and what object lookup finds. Probes and a
 * probe subsystem write to the one log of the fixture, tests step the engine by hand, and the
 * whole log is compared, so an extra, missing or misplaced hook fails. Creation, enabling and
 * disabling are logged at once when they are caused between frames, while start waits for the next
 * step and destroy for a frame's end. The Lifecycle table runs one small scenario per row on a
 * fresh engine, and the Lookup tests need no log.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/probe.h"

namespace engine::testing {
namespace {

constexpr float kFrame = 0.02f;  // one physics step per frame

// The body runs at once up to its first co_await when the sequence is started, so "seq:run" is
// logged before any frame. NextFrame resumes after the OnFrame hooks, and EndOfFrame after
// rendering but before the subsystems' EndFrame.
Sequence NextThenEnd(Probe* p) {
  p->Note("seq:run");
  co_await NextFrame();
  p->Note("seq:NextFrame");
  co_await EndOfFrame();
  p->Note("seq:EndOfFrame");
}

TEST(FrameOrder, HooksRunInTheNumberedPhases) {
  EngineFixture f;
  f.engine->AddSubsystem<ProbeSubsystem>(f.log);
  Probe& p = f.MakeProbe("p");
  p.StartSequence(NextThenEnd(&p));
  f.engine->Step(kFrame);
  // Destroyed between two frames, so the second frame shows the subsystem hooks alone until
  // Disable and Destroy follow at its very end.
  f.engine->Destroy(p.object());
  f.engine->Step(kFrame);
  const HookLog expected = {
      "p:Create", "p:Enable", "p:seq:run",
      // frame 1
      "p:Start", "p:PhysicsStep", "sub:PhysicsStep", "sub:Input", "p:Frame", "p:seq:NextFrame",
      "sub:Navigation", "sub:Animation", "sub:Audio", "p:AfterFrame", "sub:Render",
      "p:seq:EndOfFrame", "sub:EndFrame",
      // frame 2: a destroyed object gets no more frame hooks; destroy runs at the end
      "sub:PhysicsStep", "sub:Input", "sub:Navigation", "sub:Animation", "sub:Audio", "sub:Render",
      "sub:EndFrame", "p:Disable", "p:Destroy"};
  EXPECT_EQ(f.log, expected);
}

// A phase observer is told each numbered phase as it begins, between the hooks of the phase
// before and those of its own, and -1 once the frame is over.
TEST(FrameOrder, APhaseObserverIsToldEachPhaseAsItBegins) {
  // Writes into the same log as the hooks, so that the position of each phase entry among them can
  // be checked.
  struct Recorder final : PhaseObserver {
    explicit Recorder(HookLog& log) : log_(log) {}
    void PhaseBegins(int phase) override { log_.push_back("phase " + std::to_string(phase)); }
    HookLog& log_;
  };
  EngineFixture f;
  f.engine->AddSubsystem<ProbeSubsystem>(f.log);
  Recorder recorder(f.log);
  f.engine->SetPhaseObserver(&recorder);
  f.MakeProbe("p");
  // Drops the Create and Enable entries of making the probe, so the expected log begins with phase
  // 0.
  f.log.clear();
  f.engine->Step(kFrame);
  // The recorder is declared after the fixture and so is destroyed before the engine; unsetting it
  // keeps the engine from holding a dangling pointer.
  f.engine->SetPhaseObserver(nullptr);
  f.engine->Step(kFrame);
  const HookLog expected = {
      "phase 0", "p:Start", "phase 1", "p:PhysicsStep", "sub:PhysicsStep", "phase 2", "sub:Input",
      "phase 3", "p:Frame", "phase 4", "phase 5", "sub:Navigation", "sub:Animation", "sub:Audio",
      "phase 6", "p:AfterFrame", "phase 7", "sub:Render", "phase 8", "sub:EndFrame", "phase -1",
      // unset: the next frame's hooks alone
      "p:PhysicsStep", "sub:PhysicsStep", "sub:Input", "p:Frame", "sub:Navigation", "sub:Animation",
      "sub:Audio", "p:AfterFrame", "sub:Render", "sub:EndFrame"};
  EXPECT_EQ(f.log, expected);
}

// A behaviour added by another's OnStart starts in the same frame, before any physics step
// (loot set-up adds the steal behaviour, which must not meet a trigger before its OnStart).
TEST(FrameOrder, BehaviourAddedInOnStartStartsBeforeThePhysicsStep) {
  EngineFixture f;
  Probe& p = f.MakeProbe("p");
  // The new probe goes on the same object while the start phase is still running, so that phase
  // has to pick up behaviours that appear during it.
  p.onStart = [&f](Probe& self) { f.AddProbe(self.object(), "added"); };
  f.engine->Step(kFrame);
  const HookLog expected = {"p:Create",     "p:Enable",    "p:Start",       "added:Create",
                            "added:Enable", "added:Start", "p:PhysicsStep", "added:PhysicsStep",
                            "p:Frame",      "added:Frame", "p:AfterFrame",  "added:AfterFrame"};
  EXPECT_EQ(f.log, expected);
}

TEST(FrameOrder, PhysicsStepsCatchUpWithGameTime) {
  struct Case {
    std::vector<float> frames;
    int steps;
  };
  // Time left over from a frame carries to the next. With steps of 0.02, a frame of 0.05 gives two
  // steps and leaves 0.01; a second one makes 0.06 and gives three more, five in total. Sixty
  // frames of 1/60 make one second, so 50 steps. A zero or negative frame time gives none.
  const Case cases[] = {
      {{0.01f}, 0}, {{0.01f, 0.01f}, 1}, {{0.02f}, 1},
      {{0.05f}, 2}, {{0.05f, 0.05f}, 5}, {std::vector<float>(60, 1.0f / 60.0f), 50},
      {{0.0f}, 0},  {{-1.0f}, 0},
  };
  for (const Case& c : cases) {
    EngineFixture f;
    int steps = 0;
    float dtSeen = 0.0f;
    bool flagSeen = false;
    f.MakeProbe("p", nullptr, [&](Probe& p) {
      p.onPhysics = [&](Probe& self) {
        ++steps;
        // Inside a physics step the delta is the fixed step of 0.02, whatever the length of the
        // frame.
        dtSeen = self.time().deltaTime;
        flagSeen = self.time().inPhysicsStep;
      };
    });
    for (float dt : c.frames) f.engine->Step(dt);
    EXPECT_EQ(steps, c.steps) << c.frames.size() << " frames from " << c.frames[0];
    if (steps > 0) {
      EXPECT_FLOAT_EQ(dtSeen, 0.02f);
      EXPECT_TRUE(flagSeen);
    }
    // The flag must be cleared again once the steps are over, also after frames that ran no step.
    EXPECT_FALSE(f.engine->time().inPhysicsStep);
  }
}

TEST(FrameOrder, TimeFieldsDescribeTheCurrentFrame) {
  EngineFixture f;
  std::vector<std::pair<float, int64_t>> seen;
  f.MakeProbe("p", nullptr, [&](Probe& p) {
    // By the time OnFrame runs, the time already includes this frame's delta, while the frame
    // count is still that of the frames finished before it: 0.25 with count 0, then 0.75 with
    // count 1.
    p.onFrame = [&](Probe& self) { seen.emplace_back(self.time().time, self.time().frameCount); };
  });
  f.engine->Step(0.25f);
  f.engine->Step(0.5f);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0].first, 0.25f);
  EXPECT_EQ(seen[0].second, 0);
  EXPECT_FLOAT_EQ(seen[1].first, 0.75f);
  EXPECT_EQ(seen[1].second, 1);
  EXPECT_FLOAT_EQ(f.engine->time().deltaTime, 0.5f);
  // The count goes up at the end of a step, so after two frames it reads 2.
  EXPECT_EQ(f.engine->time().frameCount, 2);
}

// One scenario: run sets up the objects and steps the engine, and expected is the complete log it
// must leave.
struct LifecycleCase {
  const char* name;
  std::function<void(EngineFixture&)> run;
  HookLog expected;
};

void PrintTo(const LifecycleCase& c, std::ostream* os) {
  *os << c.name;
}

// What a started probe labelled "a" logs in its first full frame of kFrame, which holds exactly
// one physics step.
const HookLog kFirstFrame = {"a:Start", "a:PhysicsStep", "a:Frame", "a:AfterFrame"};

// Joins pieces of log in order, so that rows can share kFirstFrame.
HookLog Concat(std::initializer_list<HookLog> parts) {
  HookLog out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(Lifecycle, HooksRunInOrder) {
  EngineFixture f;
  GetParam().run(f);
  // Compared while the engine is still alive, so the hooks that teardown runs are not part of any
  // expected log.
  EXPECT_EQ(f.log, GetParam().expected);
}

// Entries such as "activate" and "enable" are pushed by the scenario itself. They mark the moment
// of a change, so the log tells whether a hook ran before or after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lifecycle,
    ::testing::Values(
        LifecycleCase{"CreatedActive",
                      [](EngineFixture& f) {
                        f.MakeProbe("a");
                        f.engine->Step(kFrame);
                      },
                      Concat({{"a:Create", "a:Enable"}, kFirstFrame})},
        LifecycleCase{"CreateDeferredUntilFirstActivation",
                      [](EngineFixture& f) {
                        SceneObject& o = f.engine->CreateObject("a");
                        // The object has to be inactive before the probe is added; otherwise
                        // Create would run as soon as it is attached. The whole frame stepped next
                        // leaves no entry.
                        o.SetActive(false);
                        f.AddProbe(o, "a");
                        f.engine->Step(kFrame);
                        f.log.push_back("activate");
                        o.SetActive(true);
                        f.engine->Step(kFrame);
                      },
                      Concat({{"activate", "a:Create", "a:Enable"}, kFirstFrame})},
        LifecycleCase{"ChildCreatedWhenParentActivates",
                      [](EngineFixture& f) {
                        SceneObject& parent = f.engine->CreateObject("parent");
                        parent.SetActive(false);
                        // The child itself is active, and only its parent holds back Create.
                        f.MakeProbe("a", &parent);
                        f.log.push_back("activate");
                        parent.SetActive(true);
                        f.engine->Step(kFrame);
                      },
                      Concat({{"activate", "a:Create", "a:Enable"}, kFirstFrame})},
        LifecycleCase{"DisabledBehaviourIsCreatedButNotStarted",
                      [](EngineFixture& f) {
                        // Setup runs before the probe is attached, so it is never enabled at
                        // first. Create depends on the object being active, not on the behaviour
                        // being enabled.
                        Probe& a = f.MakeProbe("a", nullptr, [](Probe& p) { p.SetEnabled(false); });
                        f.engine->Step(kFrame);
                        f.log.push_back("enable");
                        a.SetEnabled(true);
                        f.engine->Step(kFrame);
                      },
                      Concat({{"a:Create", "enable", "a:Enable"}, kFirstFrame})},
        LifecycleCase{
            "ReactivationEnablesWithoutCreateOrStart",
            [](EngineFixture& f) {
              Probe& a = f.MakeProbe("a");
              f.engine->Step(kFrame);
              a.object().SetActive(false);
              // A frame spent inactive logs nothing, which is why Disable is followed directly by
              // Enable.
              f.engine->Step(kFrame);
              a.object().SetActive(true);
              f.engine->Step(kFrame);
            },
            Concat({{"a:Create", "a:Enable"},
                    kFirstFrame,
                    {"a:Disable", "a:Enable", "a:PhysicsStep", "a:Frame", "a:AfterFrame"}})},
        LifecycleCase{
            "DestroyRunsAtTheEndOfTheFrame",
            [](EngineFixture& f) {
              Probe& a = f.MakeProbe("a");
              // Destroying in the middle of a frame takes away the OnFrame and OnAfterFrame still
              // to come, but Disable and Destroy wait for the end of the frame.
              a.onPhysics = [&f](Probe& self) { f.engine->Destroy(self.object()); };
              f.engine->Step(kFrame);
              f.engine->Step(kFrame);
            },
            {"a:Create", "a:Enable", "a:Start", "a:PhysicsStep", "a:Disable", "a:Destroy"}},
        LifecycleCase{"DestroyedBeforeCreationGetsNoHooks",
                      [](EngineFixture& f) {
                        SceneObject& o = f.engine->CreateObject("a");
                        o.SetActive(false);
                        f.AddProbe(o, "a");
                        // Create never ran, so there is nothing for Disable or Destroy to undo and
                        // the log stays empty.
                        f.engine->Destroy(o);
                        f.engine->Step(kFrame);
                      },
                      {}},
        LifecycleCase{
            "DelayedDestroyWaitsForGameTime",
            [](EngineFixture& f) {
              Probe& a = f.MakeProbe("a");
              a.onAfter = [](Probe& self) {
                self.Note("t=" + std::to_string(self.time().frameCount));
              };
              // Frames of 0.02 bring game time to 0.02, 0.04 and 0.06, so the third is the first
              // to pass 0.05. That frame still runs its hooks in full before the destroy, and the
              // fourth adds nothing.
              f.engine->Destroy(a.object(), 0.05f);
              for (int i = 0; i < 4; ++i) f.engine->Step(kFrame);
            },
            {"a:Create", "a:Enable", "a:Start", "a:PhysicsStep", "a:Frame", "a:AfterFrame", "a:t=0",
             "a:PhysicsStep", "a:Frame", "a:AfterFrame", "a:t=1", "a:PhysicsStep", "a:Frame",
             "a:AfterFrame", "a:t=2", "a:Disable", "a:Destroy"}},
        LifecycleCase{"CreatedDuringPhysicsStartsBeforeThisFramesOnFrame",
                      [](EngineFixture& f) {
                        Probe& a = f.MakeProbe("a");
                        a.onPhysics = [&f](Probe& self) {
                          self.onPhysics = nullptr;
                          // Made after this frame's start phase, "b" is still started before
                          // OnFrame, but it gets no physics step in this frame.
                          f.MakeProbe("b");
                        };
                        f.engine->Step(kFrame);
                      },
                      {"a:Create", "a:Enable", "a:Start", "a:PhysicsStep", "b:Create", "b:Enable",
                       "b:Start", "a:Frame", "b:Frame", "a:AfterFrame", "b:AfterFrame"}},
        LifecycleCase{"CreatedDuringOnFrameStartsNextFrame",
                      [](EngineFixture& f) {
                        Probe& a = f.MakeProbe("a");
                        a.onFrame = [&f](Probe& self) {
                          self.onFrame = nullptr;
                          // The walk that is running does not reach "b", so it gets neither
                          // OnFrame nor OnAfterFrame now. Its Start opens the next frame, ahead of
                          // the physics step.
                          f.MakeProbe("b");
                        };
                        f.engine->Step(kFrame);
                        f.engine->Step(kFrame);
                      },
                      {"a:Create", "a:Enable", "a:Start", "a:PhysicsStep", "a:Frame", "b:Create",
                       "b:Enable", "a:AfterFrame", "b:Start", "a:PhysicsStep", "b:PhysicsStep",
                       "a:Frame", "b:Frame", "a:AfterFrame", "b:AfterFrame"}},
        LifecycleCase{"DeactivatingItselfInOnEnable",
                      [](EngineFixture& f) {
                        f.MakeProbe("a", nullptr, [](Probe& p) {
                          // Disable follows at once from within OnEnable, and the probe is never
                          // started by the step after it.
                          p.onEnable = [](Probe& self) { self.object().SetActive(false); };
                        });
                        f.engine->Step(kFrame);
                      },
                      {"a:Create", "a:Enable", "a:Disable"}},
        LifecycleCase{"MovedUnderAnInactiveParent",
                      [](EngineFixture& f) {
                        SceneObject& parent = f.engine->CreateObject("parent");
                        parent.SetActive(false);
                        Probe& a = f.MakeProbe("a");
                        // Only the parent changes, yet Disable runs at once, because being active
                        // depends on the whole chain of parents. Moving back to the top enables it
                        // again without another step.
                        a.transform().SetParent(&parent.transform());
                        f.engine->Step(kFrame);
                        a.transform().SetParent(nullptr);
                      },
                      {"a:Create", "a:Enable", "a:Disable", "a:Enable"}},
        LifecycleCase{"DisablingAComponentDuringTheWalkSkipsIt",
                      [](EngineFixture& f) {
                        Probe& a = f.MakeProbe("a");
                        Probe& b = f.MakeProbe("b");
                        // "a" was created first and so runs first in the phase. "b" is switched
                        // off before its turn and must be passed over, though it was enabled when
                        // the walk began.
                        a.onFrame = [&b](Probe&) { b.SetEnabled(false); };
                        f.engine->Step(kFrame);
                      },
                      {"a:Create", "a:Enable", "b:Create", "b:Enable", "a:Start", "b:Start",
                       "a:PhysicsStep", "b:PhysicsStep", "a:Frame", "b:Disable", "a:AfterFrame"}}),
    [](const ::testing::TestParamInfo<LifecycleCase>& param_info) {
      return param_info.param.name;
    });

TEST(Lookup, FindsActiveObjectsByNameAndPath) {
  EngineFixture f;
  Engine& e = *f.engine;
  SceneObject& canvas = e.CreateObject("Canvas");
  SceneObject& panel = e.CreateObject("Panel", &canvas);
  SceneObject& label = e.CreateObject("Label", &panel);
  SceneObject& hidden = e.CreateObject("Hidden", &panel);
  hidden.SetActive(false);
  // A bare name matches at any depth, and a path matches the end of an object's full path unless
  // it starts with a slash. Inactive objects are not found, and an empty name or an empty part in
  // a path matches nothing.
  EXPECT_EQ(e.FindObject("Label"), &label);
  EXPECT_EQ(e.FindObject("Canvas/Panel/Label"), &label);
  EXPECT_EQ(e.FindObject("Panel/Label"), &label);    // the tail of a path
  EXPECT_EQ(e.FindObject("/Panel/Label"), nullptr);  // rooted paths start at the top
  EXPECT_EQ(e.FindObject("Hidden"), nullptr);
  EXPECT_EQ(e.FindObject("Canvas/Panel/Hidden"), nullptr);
  EXPECT_EQ(e.FindObject(""), nullptr);
  EXPECT_EQ(e.FindObject("Canvas//Label"), nullptr);
  EXPECT_EQ(label.path(), "Canvas/Panel/Label");
  EXPECT_EQ(canvas.transform().Find("Panel/Label"), &label.transform());

  f.AddProbe(label, "l");
  f.AddProbe(hidden, "h");
  EXPECT_EQ(e.FindAll<Probe>().size(), 1u);
  // Passing true includes components on inactive objects, which adds the probe on "Hidden".
  EXPECT_EQ(e.FindAll<Probe>(true).size(), 2u);
  EXPECT_NE(canvas.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(canvas.GetComponentsInChildren<Probe>(true).size(), 2u);
  // The search upward begins with the object itself, so the label finds its own probe.
  EXPECT_EQ(label.GetComponentInParent<Probe>(), label.GetComponent<Probe>());
  EXPECT_EQ(e.roots(), std::vector<SceneObject*>{&canvas});
}

TEST(Lookup, DestroyedObjectsAreNotFound) {
  EngineFixture f;
  SceneObject& o = f.engine->CreateObject("Gone");
  f.engine->Destroy(o);
  // Lookup leaves the object out from the moment it is marked, while the list of roots is checked
  // only after the step that carries the destroy out.
  EXPECT_EQ(f.engine->FindObject("Gone"), nullptr);
  f.engine->Step(kFrame);
  EXPECT_TRUE(f.engine->roots().empty());
}

}  // namespace
}  // namespace engine::testing
