/*
 * Plays clips built in code on a door object and checks the pose, the playing state and the event
 * calls after a number of 1/60 s frames. Slide makes the usual clip, and ClipWorld supplies the
 * object with both the animation and a behaviour that logs calls. A clip has to be added before
 * Play can find it, and poses are read after frames have run. Expected positions follow from the
 * linear curves.
 */
#include "engine/anim/clip_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/media_world.h"

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::ClipAnimation;
using engine::ClipProperty;
using engine::ClipWrap;

// A behaviour whose public operations animation events call.
class Hinge : public engine::Behaviour {
 public:
  // Events find operations by these registered names, so the strings must match the ones the event
  // test puts in its bindings.
  static void Reflect(engine::TypeBuilder<Hinge>& t) {
    t.Operation("Knock", &Hinge::Knock).Operation("Say", &Hinge::Say);
  }
  void Knock() { calls.push_back("Knock"); }
  void Say(std::string word) { calls.push_back("Say " + word); }
  std::vector<std::string> calls;
};

// Moves x from 0 to 10 over the clip's length, so x is 10 * time / length: 0.25 s into a 0.5 s
// clip gives 5. The empty path addresses the animated object itself.
AnimationClip Slide(std::string name, float length, ClipWrap wrap = ClipWrap::Once) {
  AnimationClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.wrap = wrap;
  clip.curves.push_back({"", ClipProperty::PositionX, AnimationCurve::Linear(0, 0, length, 10)});
  return clip;
}

struct ClipWorld : test::MediaWorld {
  engine::SceneObject* door = nullptr;
  ClipAnimation* anim = nullptr;
  Hinge* hinge = nullptr;
  // The behaviour and the animation share one object because events call operations on the object
  // that plays the clip.
  ClipWorld() {
    Register<Hinge>("Hinge");
    door = &Make("Door");
    hinge = door->AddComponent<Hinge>();
    anim = door->AddComponent<ClipAnimation>();
  }
};

TEST(ClipAnimation, PlaysTheDefaultOrANamedClipAndStopsAtItsEnd) {
  ClipWorld w;
  w.anim->AddClip(Slide("open", 0.5f));
  w.anim->AddClip(Slide("close", 1.0f));
  EXPECT_EQ(w.anim->clipNames(), (std::vector<std::string>{"open", "close"}));

  // Without a name, Play takes the clip that was added first.
  EXPECT_TRUE(w.anim->Play());
  EXPECT_TRUE(w.anim->IsPlaying("open"));
  w.Frames(15);  // 0.25 s
  EXPECT_NEAR(w.door->transform().localPosition().x, 5.0f, 0.01f);
  w.Frames(20);
  EXPECT_FALSE(w.anim->isPlaying());
  EXPECT_FLOAT_EQ(w.door->transform().localPosition().x, 10.0f) << "ends on its last pose";

  EXPECT_TRUE(w.anim->Play("close"));
  EXPECT_TRUE(w.anim->IsPlaying("close"));
  EXPECT_FALSE(w.anim->IsPlaying("open"));
  // After one frame x is about 0.17, while the finished "open" clip had left it at 10. A value
  // below 1 therefore shows that the new clip has taken over the pose.
  w.Frames(1);
  EXPECT_LT(w.door->transform().localPosition().x, 1.0f) << "starts from its first key";
}

TEST(ClipAnimation, PlayingAgainRestartsTheClip) {
  ClipWorld w;
  w.anim->AddClip(Slide("open", 1.0f));
  w.anim->Play("open");
  w.Frames(30);
  EXPECT_NEAR(w.anim->time(), 0.5f, 1e-3f);
  w.anim->Play("open");
  EXPECT_EQ(w.anim->time(), 0.0f);
  // 60 frames have passed since the first Play, enough to end the clip had the second call not
  // reset its time.
  w.Frames(30);
  EXPECT_TRUE(w.anim->IsPlaying("open")) << "the full length again";
  w.Frames(31);
  EXPECT_FALSE(w.anim->isPlaying());
}

TEST(ClipAnimation, AnUnknownNameWarnsAndChangesNothing) {
  ClipWorld w;
  w.anim->AddClip(Slide("open", 1.0f));
  w.anim->Play("open");
  w.Frames(6);
  EXPECT_FALSE(w.anim->Play("new_car_goOn"));
  EXPECT_TRUE(w.anim->IsPlaying("open"));
  EXPECT_EQ(w.WarningsContaining("no clip 'new_car_goOn' (clips: open)"), 1);

  ClipWorld empty;
  EXPECT_FALSE(empty.anim->Play());
  EXPECT_EQ(empty.WarningsContaining("without any clip"), 1);
}

TEST(ClipAnimation, LoopingClipsWrapAndClampedOnesHoldTheirLastPose) {
  ClipWorld w;
  w.anim->AddClip(Slide("spin", 0.5f, ClipWrap::Loop));
  w.anim->Play("spin");
  // 0.75 s less one full pass of 0.5 s leaves 0.25 s, which is x = 5.
  w.Frames(45);  // 0.75 s: a quarter into the second pass
  EXPECT_TRUE(w.anim->isPlaying());
  EXPECT_NEAR(w.door->transform().localPosition().x, 5.0f, 0.05f);

  ClipWorld c;
  c.anim->AddClip(Slide("hold", 0.5f, ClipWrap::Clamp));
  c.anim->Play("hold");
  // One second is twice the clip's length. A clamped clip still counts as playing there, unlike a
  // Once clip, which stops.
  c.Frames(60);
  EXPECT_TRUE(c.anim->isPlaying());
  EXPECT_FLOAT_EQ(c.door->transform().localPosition().x, 10.0f);
}

// Paths are relative to the animated object, with a slash between levels. The curve for
// "Missing/Child" matches nothing, and the others must play regardless.
TEST(ClipAnimation, AnimatesNamedChildrenAndTheirActiveFlag) {
  ClipWorld w;
  engine::SceneObject& leaf = w.Make("Leaf", w.door);
  engine::SceneObject& handle = w.Make("Handle", &leaf);
  AnimationClip clip;
  clip.name = "swing";
  clip.length = 1.0f;
  clip.curves.push_back({"Leaf", ClipProperty::EulerY, AnimationCurve::Linear(0, 0, 1, 90)});
  clip.curves.push_back({"Leaf/Handle", ClipProperty::ScaleZ, AnimationCurve::Linear(0, 1, 1, 3)});
  clip.curves.push_back(
      {"Leaf/Handle", ClipProperty::Active, AnimationCurve({{0, 1, 0, 0}, {0.5f, 0, 0, 0}})});
  clip.curves.push_back({"Missing/Child", ClipProperty::PositionY, AnimationCurve::Constant(3)});
  w.anim->AddClip(clip);
  w.anim->Play();
  // A quarter of the way through, the angle is 90 / 4 = 22.5 and the scale 1 + 2 / 4 = 1.5. The
  // active curve is near its midpoint of 0.5, which must still count as active; from 0.5 s on it
  // holds 0.
  w.Frames(15);
  EXPECT_NEAR(leaf.transform().localEulerAngles().y, 22.5f, 0.5f);
  EXPECT_NEAR(handle.transform().localScale().z, 1.5f, 0.02f);
  EXPECT_TRUE(handle.activeSelf());
  w.Frames(61);
  EXPECT_NEAR(leaf.transform().localEulerAngles().y, 90.0f, 0.01f);
  EXPECT_FALSE(handle.activeSelf());
}

TEST(ClipAnimation, EventsCallOperationsOnTheSameObjectOncePerPass) {
  ClipWorld w;
  AnimationClip clip = Slide("open", 1.0f);
  engine::AnimationEvent start, middle, end;
  start.time = 0.0f;
  start.binding.operation = "Knock";
  middle.time = 0.5f;
  middle.binding.operation = "Say";
  middle.binding.argument = std::string("creak");
  end.time = 1.0f;
  end.binding.operation = "Knock";
  clip.events = {start, middle, end};
  w.anim->AddClip(clip);
  w.anim->Play();
  // An event at time 0 must fire in the first frame, although playback starts right on it and
  // never crosses it from before.
  w.Frames(1);
  EXPECT_EQ(w.hinge->calls, (std::vector<std::string>{"Knock"}));
  w.Frames(30);
  EXPECT_EQ(w.hinge->calls, (std::vector<std::string>{"Knock", "Say creak"}));
  // 91 frames run past the end, so the event at exactly 1.0 must still fire before the clip stops,
  // and the earlier two must not repeat.
  w.Frames(60);
  EXPECT_EQ(w.hinge->calls, (std::vector<std::string>{"Knock", "Say creak", "Knock"}));
  EXPECT_FALSE(w.anim->isPlaying());
}

}  // namespace
