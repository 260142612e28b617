/*
 * Loads small scenes whose animation data is inline or in files, and checks that it plays and that
 * mistakes are reported where they were made. A test world writes a controller and a clip file,
 * then wraps the components under test in a scene with two objects, "Bell" and "Door". Both carry
 * a component that counts its rings, which shows which object a clip's event reached. Files must
 * be written before the load that names them, and frames must run before playback shows a result.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animation_controller.h"
#include "engine/anim/clip_animation.h"
#include "tests/support/media_world.h"

namespace {

class Bell : public engine::Behaviour {
 public:
  // Clip events call operations by name, so the method has to be registered here under the name
  // that the clips use.
  static void Reflect(engine::TypeBuilder<Bell>& t) { t.Operation("Ring", &Bell::Ring); }
  void Ring() { ++rings; }
  int rings = 0;
};

struct AnimSceneWorld : test::MediaWorld {
  AnimSceneWorld() {
    Register<Bell>("Bell");
    Write("anim/burglar.controller.json", R"({
      "parameters": [{"name": "stay", "type": "bool", "default": true}, {"name": "Blend", "type": "float"}],
      "states": [{"name": "idle", "transitions": [{"to": "walk", "conditions": [{"parameter": "Blend", "mode": "greater", "threshold": 0.01}]}]},
                 {"name": "walk"}]})");
    // The clip gives no length; it follows from the last key, at 0.5. The event sits at that very
    // time, so it also checks that an event at the end still fires.
    Write("anim/door_open.clip.json", R"({"name": "door_open", "curves": [
      {"property": "localEulerAngles.y", "keys": [[0, 0], [0.5, 90]]}],
      "events": [{"time": 0.5, "operation": "Ring"}]})");
  }
  engine::LoadResult Load(const std::string& components) {
    return engine->LoadSceneFromText(
        R"({"objects": [{"name": "Bell", "components": [{"type": "Bell"}]},
                        {"name": "Door", "components": [{"type": "Bell"}, )" +
            components + "]}]}",
        "level1.json");
  }
};

TEST(AnimScene, ControllersAndClipsComeFromFilesOrInline) {
  AnimSceneWorld w;
  engine::LoadResult r = w.Load(R"(
      {"type": "AnimationController", "controller": "anim/burglar.controller.json"},
      {"type": "ClipAnimation", "defaultClip": "door_open", "clips": [
         {"name": "knock", "length": 0.2, "events": [{"time": 0.1, "target": "Bell", "operation": "Ring"}]},
         "anim/door_open.clip.json"]})");
  ASSERT_TRUE(r.ok) << r.error.ToString();
  engine::SceneObject* door = w.engine->FindObject("Door");
  auto* anim = door->GetComponent<engine::AnimationController>();
  EXPECT_EQ(anim->currentState(), "idle");
  EXPECT_TRUE(anim->GetBool("stay"));
  // The transition needs Blend above 0.01. With 0.5 set, a single frame is enough to move from
  // idle to walk.
  anim->SetFloat("Blend", 0.5f);
  w.Frames(1);
  EXPECT_EQ(anim->currentState(), "walk");

  auto* clips = door->GetComponent<engine::ClipAnimation>();
  EXPECT_EQ(clips->clipNames(), (std::vector<std::string>{"knock", "door_open"}));
  EXPECT_FLOAT_EQ(clips->GetClip("door_open")->length, 0.5f) << "the last key's time";
  clips->Play();
  // Enough frames must run to pass the clip's end at 0.5 seconds, so the last key's 90 degrees and
  // the event are both reached.
  w.Frames(31);
  EXPECT_NEAR(door->transform().localEulerAngles().y, 90.0f, 0.01f);
  EXPECT_EQ(door->GetComponent<Bell>()->rings, 1)
      << "an event without a target rings its own object";
  clips->Play("knock");
  w.Frames(10);
  // A count of exactly 1 also shows that the door's earlier clip, whose event names no target, did
  // not ring this object.
  EXPECT_EQ(w.engine->FindObject("Bell")->GetComponent<Bell>()->rings, 1);
}

TEST(AnimScene, BadAnimationDataFailsTheLoadWithItsPlace) {
  // The message is only a part of the error. Every case must also name the scene file and the
  // object 'Door', even when the fault lies in a file or concerns the target 'Bell'.
  struct Case {
    std::string components;
    std::string message;
  } const cases[] = {
      {R"({"type": "AnimationController", "controller": "anim/none.controller.json"})",
       "anim/none.controller.json: cannot open the file"},
      {R"({"type": "AnimationController", "controller": "../../etc/passwd"})",
       "must stay inside the content folder"},
      {R"({"type": "AnimationController", "controller": {"states": [{"name": "a", "transitions": [{"to": "b", "exitTime": 1}]}]}})",
       "unknown state 'b'"},
      {R"({"type": "ClipAnimation", "clips": ["anim/missing.clip.json"]})",
       "anim/missing.clip.json: cannot open the clip file"},
      {R"({"type": "ClipAnimation", "clips": [{"name": "x", "curves": [{"property": "colour", "keys": [[0, 1]]}]}]})",
       "clips[0].curves[0].property: object 'Door': field 'ClipAnimation.clips': unknown property "
       "'colour'"},
      {R"({"type": "ClipAnimation", "clips": [{"name": "x", "curves": [{"property": "active", "keys": [[0]]}]}]})",
       "curves[0].keys[0]"},
      {R"({"type": "ClipAnimation", "clips": [{"name": "x", "events": [{"time": 1, "target": "Bell", "operation": "Explode"}]}]})",
       "object 'Bell' has no component with an operation 'Explode'"},
      {R"({"type": "ClipAnimation", "clips": [{"name": "x", "wrap": "pingpong"}]})",
       "unknown wrap mode 'pingpong'"},
  };
  for (const Case& c : cases) {
    // A new world for each case keeps a failed load from affecting the next.
    AnimSceneWorld w;
    engine::LoadResult r = w.Load(c.components);
    ASSERT_FALSE(r.ok) << c.components;
    const std::string text = r.error.ToString();
    EXPECT_NE(text.find("level1.json"), std::string::npos) << text;
    EXPECT_NE(text.find("'Door'"), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

// The error holds two places: first where the scene names the file, then the line and column
// inside that file. Columns count from 1 and point at the wrong value, so two spaces and
// {"property": put "colour" at column 16.
TEST(AnimScene, AProblemInAClipOrControllerFileIsToldAtItsLineInThatFile) {
  const struct {
    const char* file;
    const char* text;
    std::string components;
    const char* told;
  } cases[] = {
      {"anim/bad.clip.json",
       "{\"name\": \"x\", \"curves\": [\n  {\"property\": \"colour\", \"keys\": [[0, 1]]}]}",
       R"({"type": "ClipAnimation", "clips": ["anim/bad.clip.json"]})",
       "field 'ClipAnimation.clips': anim/bad.clip.json: line 2, column 16: curves[0].property: "
       "unknown property 'colour'"},
      {"anim/bad.controller.json",
       "{\"states\": [{\"name\": \"a\",\n  \"transitions\": [{\"to\": \"b\", \"exitTime\": 1}]}]}",
       R"({"type": "AnimationController", "controller": "anim/bad.controller.json"})",
       "field 'AnimationController.controller': anim/bad.controller.json: line 2, column 26: "
       "states[0].transitions[0].to: unknown state 'b'"},
  };
  for (const auto& c : cases) {
    AnimSceneWorld w;
    w.Write(c.file, c.text);
    const engine::LoadResult r = w.Load(c.components);
    ASSERT_FALSE(r.ok) << c.file;
    const std::string text = r.error.ToString();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the scene's place.
    EXPECT_EQ(text.rfind("level1.json: line 2, column ", 0), 0u) << text;
    EXPECT_NE(text.find(c.told), std::string::npos) << text;
  }
}

// An unknown operation on a named target fails the load, but on the event's own object it is only
// a warning. Panel has no Bell component, and the warning is there after the load, without a frame
// run or the clip played.
TEST(AnimScene, AnEventCallingAMissingOperationOnItsOwnObjectIsReported) {
  AnimSceneWorld w;
  engine::LoadResult r = w.engine->LoadSceneFromText(
      R"({"objects": [{"name": "Panel", "components": [{"type": "ClipAnimation",
          "clips": [{"name": "in", "length": 1, "events": [{"time": 0.5, "operation": "Ring"}]}]}]}]})",
      "menu.json");
  ASSERT_TRUE(r.ok) << r.error.ToString();
  EXPECT_EQ(
      w.WarningsContaining("an event calling 'Ring', which no component of the object offers"), 1);
}

}  // namespace
