/*
 * Builds controllers from inline JSON, puts them on objects in a test world, sets parameters and
 * steps frames, then checks which state the controller is in. The usual path runs from a JSON
 * string through ParseControllerAssetText and SetController to the component, whose transitions
 * are evaluated when a frame runs and not inside the setters. So a test sets parameters first,
 * calls Frames, and only then expects a new state. Frames are 1/60 s long, and the frame counts
 * are chosen to land just before or just after a time limit. The asset tests check parser errors
 * and declared defaults without running frames.
 */
#include "engine/anim/animation_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/anim/animation_controller_asset.h"
#include "tests/support/media_world.h"

namespace {

using engine::AnimationController;
using engine::ParseControllerAssetText;

// Two states joined by one transition on `condition`, with the parameter declared as given.
std::string TwoStates(const std::string& parameter, const std::string& condition) {
  // Both arguments are pasted unescaped into JSON arrays, so each must be a complete JSON object.
  // State "a" is listed first and no defaultState is given, so a controller starts there. State
  // "b" has no transitions, so once reached it is kept.
  return R"({"parameters": [)" + parameter + R"(],
             "states": [{"name": "a", "transitions": [{"to": "b", "conditions": [)" +
         condition + "]" + R"(}]}, {"name": "b"}]})";
}

// Adds a one-step way to get from JSON to a running controller. The returned reference points into
// this world, so use it only while the world is alive.
struct ControllerWorld : test::MediaWorld {
  AnimationController& Make(const std::string& json) {
    auto r = ParseControllerAssetText(json, "test.controller.json");
    // A failed expectation does not leave the function, so a broken JSON string prints its parse
    // error here and the later checks fail as well.
    EXPECT_TRUE(r) << r.error;
    // The base class must be named because this struct's own Make hides the inherited one that
    // creates objects.
    auto* c = MediaWorld::Make("Model").AddComponent<AnimationController>();
    c->SetController(r.asset);
    return *c;
  }
};

// The refused values sit on the threshold where there is one, which pins the comparisons as
// strict: with "greater" and 0.1, setting 0.1 stays in "a" while 0.2 leaves it. The "ifNot" row
// refuses by doing nothing, since its parameter already defaults to true.
TEST(AnimationController, TransitionsOnEachParameterKind) {
  struct Case {
    const char* name;
    std::string parameter;
    std::string condition;
    std::function<void(AnimationController&)> hold;    // makes the condition true
    std::function<void(AnimationController&)> refuse;  // leaves it false
  } const cases[] = {
      {"bool if", R"({"name": "stay", "type": "bool"})", R"({"parameter": "stay", "mode": "if"})",
       [](auto& c) { c.SetBool("stay", true); }, [](auto& c) { c.SetBool("stay", false); }},
      {"bool ifNot", R"({"name": "stay", "type": "bool", "default": true})",
       R"({"parameter": "stay", "mode": "ifNot"})", [](auto& c) { c.SetBool("stay", false); },
       [](auto&) {}},
      {"float greater", R"({"name": "Blend", "type": "float"})",
       R"({"parameter": "Blend", "mode": "greater", "threshold": 0.1})",
       [](auto& c) { c.SetFloat("Blend", 0.2f); }, [](auto& c) { c.SetFloat("Blend", 0.1f); }},
      {"float less", R"({"name": "Blend", "type": "float", "default": 1})",
       R"({"parameter": "Blend", "mode": "less", "threshold": 0.5})",
       [](auto& c) { c.SetFloat("Blend", 0.4f); }, [](auto& c) { c.SetFloat("Blend", 0.5f); }},
      {"int equals", R"({"name": "n", "type": "int"})",
       R"({"parameter": "n", "mode": "equals", "threshold": 3})",
       [](auto& c) { c.SetInteger("n", 3); }, [](auto& c) { c.SetInteger("n", 2); }},
      {"int notEqual", R"({"name": "n", "type": "int"})",
       R"({"parameter": "n", "mode": "notEqual", "threshold": 0})",
       [](auto& c) { c.SetInteger("n", -1); }, [](auto& c) { c.SetInteger("n", 0); }},
      {"int greater", R"({"name": "n", "type": "int"})",
       R"({"parameter": "n", "mode": "greater", "threshold": 1})",
       [](auto& c) { c.SetInteger("n", 2); }, [](auto& c) { c.SetInteger("n", 1); }},
      {"trigger", R"({"name": "go", "type": "trigger"})", R"({"parameter": "go", "mode": "if"})",
       [](auto& c) { c.SetTrigger("go"); }, [](auto& c) { c.ResetTrigger("go"); }},
  };
  // A new world for each row keeps parameters, state and collected warnings of one kind from
  // leaking into the next.
  for (const Case& c : cases) {
    ControllerWorld w;
    AnimationController& anim = w.Make(TwoStates(c.parameter, c.condition));
    c.refuse(anim);
    // Two frames with the condition false show that the transition stays closed when it is
    // evaluated, and not merely that no evaluation has happened yet.
    w.Frames(2);
    EXPECT_EQ(anim.currentState(), "a") << c.name;
    c.hold(anim);
    EXPECT_EQ(anim.currentState(), "a") << c.name << ": transitions wait for the animation phase";
    w.Frames(1);
    EXPECT_EQ(anim.currentState(), "b") << c.name;
    // An empty warning list shows that the setter used in the row fits the declared parameter
    // kind, since a mismatched setter warns.
    EXPECT_TRUE(w.diagnostics.warnings.empty()) << c.name;
  }
}

// Both states wait on the same trigger, so a trigger that stayed set would bounce the controller
// between them.
TEST(AnimationController, ATriggerIsConsumedByTheTransitionThatTestedIt) {
  ControllerWorld w;
  AnimationController& anim = w.Make(R"({
    "parameters": [{"name": "go", "type": "trigger"}],
    "states": [{"name": "a", "transitions": [{"to": "b", "conditions": [{"parameter": "go", "mode": "if"}]}]},
               {"name": "b", "transitions": [{"to": "a", "conditions": [{"parameter": "go", "mode": "if"}]}]}]})");
  anim.SetTrigger("go");
  // A pending trigger can be read through GetBool, which the test uses to see it set here and
  // cleared after the transition.
  EXPECT_TRUE(anim.GetBool("go"));
  w.Frames(1);
  EXPECT_EQ(anim.currentState(), "b");
  EXPECT_FALSE(anim.GetBool("go"));
  // The count is odd on purpose: at one transition per frame, an unconsumed trigger would go from
  // "b" to "a", "b" and "a" again, and the wrong final state would show. An even count could end
  // on "b" and hide it.
  w.Frames(3);
  EXPECT_EQ(anim.currentState(), "b") << "one trigger, one transition";
  anim.SetTrigger("go");
  w.Frames(1);
  EXPECT_EQ(anim.currentState(), "a");
}

// Exit time is a fraction of the state's length, so exitTime 1 with length 0.5 means half a second
// at speed 1. The value of the speed parameter scales how fast that time passes.
TEST(AnimationController, ExitTimeHoldsATransitionUntilTheStateHasPlayedLongEnough) {
  ControllerWorld w;
  // "a" lasts 0.5 s; leave it at its end, and only while "ok" is set.
  AnimationController& anim = w.Make(R"({
    "parameters": [{"name": "ok", "type": "bool", "default": true}, {"name": "speed", "type": "float", "default": 1}],
    "states": [{"name": "a", "length": 0.5, "loop": false, "speedParameter": "speed",
                "transitions": [{"to": "b", "hasExitTime": true, "exitTime": 1,
                                 "conditions": [{"parameter": "ok", "mode": "if"}]}]},
               {"name": "b"}]})");
  w.Frames(27);  // 0.45 s
  EXPECT_EQ(anim.currentState(), "a");
  // 27 + 4 = 31 frames make about 0.517 s, just beyond the end of the state.
  w.Frames(4);  // past 0.5 s
  EXPECT_EQ(anim.currentState(), "b");

  // Twice the speed: half the time.
  ControllerWorld fast;
  // This transition has an exitTime but no hasExitTime flag and no condition, so the time alone
  // must hold it back. The speed of 2 comes from the declared default, without a SetFloat call.
  AnimationController& quick = fast.Make(R"({
    "parameters": [{"name": "speed", "type": "float", "default": 2}],
    "states": [{"name": "a", "length": 0.5, "speedParameter": "speed",
                "transitions": [{"to": "b", "exitTime": 1}]}, {"name": "b"}]})");
  // 13 frames are 0.217 s of game time, doubled by the speed. Three more give 16 / 60 * 2 = 0.533
  // s.
  fast.Frames(13);  // 0.43 s of state time
  EXPECT_EQ(quick.currentState(), "a");
  fast.Frames(3);  // past 0.5 s
  EXPECT_EQ(quick.currentState(), "b");
}

// A bar that fills once: shown again after it was switched off, it starts from empty, and the
// parameters it was given stay as they were.
TEST(AnimationController, SwitchedOnAgainItStartsOverFromItsDefaultState) {
  ControllerWorld w;
  AnimationController& anim = w.Make(R"({
    "parameters": [{"name": "speed", "type": "float", "default": 1}, {"name": "go", "type": "bool"}],
    "states": [{"name": "fill", "length": 1, "loop": false, "speedParameter": "speed",
                "transitions": [{"to": "done", "conditions": [{"parameter": "go", "mode": "if"}]}]},
               {"name": "done"}]})");
  anim.SetFloat("speed", 0.5f);
  // 30 frames are 0.5 s, and at speed 0.5 that is 0.25 of the one-second state. The tolerance
  // leaves room for a frame or two of 0.0083 each.
  w.Frames(30);
  EXPECT_NEAR(anim.normalizedTime(), 0.25f, 0.02f);
  anim.SetBool("go", true);
  w.Frames(1);
  // The test must stop here if "fill" was never left, because the later check for "fill" would
  // then prove nothing.
  ASSERT_EQ(anim.currentState(), "done");

  // Parameters survive the switch, so "go" has to be cleared by hand; otherwise the restarted
  // "fill" would have its way out open again.
  anim.SetBool("go", false);
  anim.object().SetActive(false);
  anim.object().SetActive(true);
  // No frame runs between switching on and this check, so the restart has to be visible at once.
  EXPECT_EQ(anim.currentState(), "fill");
  EXPECT_EQ(anim.normalizedTime(), 0.0f);
  // The value that was set must come back, not the declared default of 1.
  EXPECT_EQ(anim.GetFloat("speed"), 0.5f);
}

TEST(AnimationController, AnyStateTransitionsComeFirstAndSkipTheirOwnTarget) {
  ControllerWorld w;
  AnimationController& anim = w.Make(R"({
    "parameters": [{"name": "fall", "type": "bool"}, {"name": "walk", "type": "bool"}],
    "states": [{"name": "idle", "transitions": [{"to": "walk", "conditions": [{"parameter": "walk", "mode": "if"}]}]},
               {"name": "walk"}, {"name": "fall"}],
    "anyState": [{"to": "fall", "conditions": [{"parameter": "fall", "mode": "if"}]}]})");
  // Both transitions are open in the same frame. If the state's own list were tried first, one
  // frame would end in "walk" instead of "fall".
  anim.SetBool("walk", true);
  anim.SetBool("fall", true);
  w.Frames(1);
  EXPECT_EQ(anim.currentState(), "fall");
  // The state name alone cannot show a re-entry, since going from "fall" to "fall" reads the same.
  // The counter would rise, so it is compared before and after.
  int changes = anim.transitionCount();
  w.Frames(5);
  EXPECT_EQ(anim.transitionCount(), changes) << "no re-entry of fall while the condition holds";
}

TEST(AnimationController, UnknownParametersWarnOnceAndChangeNothing) {
  ControllerWorld w;
  AnimationController& anim = w.Make(
      TwoStates(R"({"name": "stay", "type": "bool"})", R"({"parameter": "stay", "mode": "if"})"));
  // Five identical calls must leave a single warning, so that a call made in every frame does not
  // flood the log.
  for (int i = 0; i < 5; ++i) anim.SetFloat("Blend", 0.5f);
  anim.SetFloat("stay", 1.0f);  // the wrong kind
  EXPECT_EQ(w.WarningsContaining("'Blend'"), 1);
  EXPECT_EQ(w.WarningsContaining("stay"), 1);
  // Reading an undeclared parameter gives zero: the 0.5 set above was not stored under a new name.
  EXPECT_EQ(anim.GetFloat("Blend"), 0.0f);
  EXPECT_FALSE(anim.GetBool("stay"));
  // The refused SetFloat must not have turned "stay" on in some converted form, or this frame
  // would move the controller to "b".
  w.Frames(1);
  EXPECT_EQ(anim.currentState(), "a");

  // Without any controller every parameter is unknown; it still only warns.
  auto* bare = w.MediaWorld::Make("Bare").AddComponent<AnimationController>();
  // The warning carries the object's name, and the repeated call adds no second one.
  bare->SetBool("stay", true);
  bare->SetBool("stay", true);
  EXPECT_EQ(w.WarningsContaining("Bare"), 1);
  EXPECT_EQ(bare->currentState(), "");
}

TEST(ControllerAsset, ProblemsAreReportedWithTheirPlace) {
  // The message is only a part of the error that has to appear, so wording around it may change.
  // Rows keep the rest of the JSON valid so that the intended problem is the one reported; the
  // unknown target state, for example, still has an exit time.
  struct Case {
    std::string json;
    std::string message;
  } const cases[] = {
      {"{", "line 1, column 2: syntax error"},
      {R"({"states": []})", "at least one state"},
      {TwoStates(R"({"name": "x", "type": "bool"})", R"({"parameter": "y", "mode": "if"})"),
       "states[0].transitions[0].conditions[0].parameter: unknown parameter 'y'"},
      {TwoStates(R"({"name": "x", "type": "float"})", R"({"parameter": "x", "mode": "if"})"),
       "'if' does not fit the float parameter 'x'"},
      {TwoStates(R"({"name": "x", "type": "bool"})",
                 R"({"parameter": "x", "mode": "greater", "threshold": 1})"),
       "does not fit the bool parameter"},
      {TwoStates(R"({"name": "x", "type": "int"})", R"({"parameter": "x", "mode": "less"})"),
       "missing \"threshold\""},
      {TwoStates(R"({"name": "x", "type": "colour"})", R"({"parameter": "x", "mode": "if"})"),
       "parameters[0].type: unknown parameter type 'colour'"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "nowhere", "exitTime": 1}]}]})",
       "states[0].transitions[0].to: unknown state 'nowhere'"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})",
       "needs a condition or an exit time"},
      {R"({"states": [{"name": "a"}, {"name": "a"}]})", "state 'a' is declared twice"},
      {R"({"states": [{"name": "a"}], "defaultState": "b"})", "defaultState: unknown state 'b'"},
      {R"({"states": [{"name": "a", "length": 0}]})", "states[0].length: must be greater than 0"},
      {R"({"states": [{"name": "a", "length": "long"}]})", "states[0].length: expected a number"},
  };
  for (const Case& c : cases) {
    auto r = ParseControllerAssetText(c.json, "burglar.controller.json");
    EXPECT_FALSE(r) << c.json;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // Calling rfind with position 0 can match only at the very start, so this demands that the
    // error begins with the file name handed to the parser.
    EXPECT_EQ(r.error.rfind("burglar.controller.json: ", 0), 0u) << r.error;
  }
}

TEST(ControllerAsset, DefaultsAndDefaultStateAreTaken) {
  ControllerWorld w;
  // The default state is deliberately the second in the list, so that simply starting in the first
  // state would fail. No frame is run: values, state and clip must be in place once the controller
  // is set.
  AnimationController& anim = w.Make(R"({
    "parameters": [{"name": "Blend", "type": "float", "default": 0.25}, {"name": "n", "type": "int", "default": 4},
                   {"name": "stay", "type": "bool", "default": true}],
    "defaultState": "idle",
    "states": [{"name": "walk", "clip": "walk"}, {"name": "idle", "clip": "idle_loop"}]})");
  EXPECT_EQ(anim.GetFloat("Blend"), 0.25f);
  EXPECT_EQ(anim.GetInteger("n"), 4);
  EXPECT_TRUE(anim.GetBool("stay"));
  EXPECT_EQ(anim.currentState(), "idle");
  EXPECT_EQ(anim.currentClip(), "idle_loop");
}

}  // namespace
