/*
 * Pushes raw pointer events into an engine's input object, runs one frame and checks what the
 * polling calls then report. Events wait between `Push` and the frame, so the tests keep to one
 * order: push, step, assert. State carries over from frame to frame within a test, which makes the
 * later expectations depend on the earlier pushes.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "tests/support/media_world.h"

namespace {

using engine::PointerKind;
using engine::TouchPhase;

struct InputWorld : test::MediaWorld {
  engine::Input& in() { return *media.input; }
  void Push(int id, PointerKind kind, glm::vec2 p) { in().Push({id, kind, p}); }
};

// The rows share one world, so each starts from the state the row before left. The fourth row
// pushes nothing yet is still held at (15, 25), because the press of the second row has not been
// released.
TEST(Input, ThePrimaryPointerGoesDownIsHeldAndComesUp) {
  InputWorld w;
  struct Step {
    std::vector<engine::RawPointerEvent> events;
    bool down, held, up;
    glm::vec2 position;
  } const steps[] = {
      {{}, false, false, false, {0, 0}},
      {{{0, PointerKind::Down, {10, 20}}}, true, true, false, {10, 20}},
      {{{0, PointerKind::Move, {15, 25}}}, false, true, false, {15, 25}},
      {{}, false, true, false, {15, 25}},
      {{{0, PointerKind::Up, {16, 26}}}, false, false, true, {16, 26}},
      {{}, false, false, false, {16, 26}},
      // Down and up between two frames: both show in the same frame.
      {{{0, PointerKind::Down, {50, 50}}, {0, PointerKind::Up, {50, 50}}},
       true,
       false,
       true,
       {50, 50}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    // All of a row's events go in before its single frame; this is what puts a press and a release
    // into the same frame in the last row.
    for (const auto& e : s.events) w.in().Push(e);
    w.Frames(1);
    EXPECT_EQ(w.in().GetPointerDown(), s.down) << "frame " << frame;
    EXPECT_EQ(w.in().GetPointer(), s.held) << "frame " << frame;
    EXPECT_EQ(w.in().GetPointerUp(), s.up) << "frame " << frame;
    EXPECT_EQ(w.in().pointerPosition(), s.position) << "frame " << frame;
    ++frame;
  }
}

TEST(Input, TouchesCarryPhaseAndDeltaPerFrame) {
  InputWorld w;
  w.Push(3, PointerKind::Down, {100, 100});
  w.Frames(1);
  w.Push(7, PointerKind::Down, {800, 100});
  w.Push(3, PointerKind::Move, {110, 90});
  w.Push(3, PointerKind::Move, {130, 90});
  w.Frames(1);
  ASSERT_EQ(w.in().touchCount(), 2);
  EXPECT_EQ(w.in().GetTouch(0).pointerId, 3);
  EXPECT_EQ(w.in().GetTouch(0).phase, TouchPhase::Moved);
  // The two moves add up against the last frame's position: (130, 90) - (100, 100) = (30, -10),
  // not the (20, 0) of the final move alone.
  EXPECT_EQ(w.in().GetTouch(0).delta, glm::vec2(30, -10));
  EXPECT_EQ(w.in().GetTouch(1).phase, TouchPhase::Began);
  w.Push(3, PointerKind::Up, {130, 90});
  w.Frames(1);
  // A lifted touch stays listed for the frame of its release and is gone one frame later, so this
  // lookup may still be dereferenced.
  EXPECT_EQ(w.in().FindTouch(3)->phase, TouchPhase::Ended);
  EXPECT_EQ(w.in().FindTouch(7)->phase, TouchPhase::Stationary);
  EXPECT_FALSE(w.in().GetPointer()) << "the first touch was the primary one";
  w.Frames(1);
  EXPECT_EQ(w.in().touchCount(), 1);
  EXPECT_FALSE(w.in().FindTouch(3));
  EXPECT_EQ(w.in().GetTouch(5).pointerId, 0) << "out of range reads as a default touch";
}

TEST(Input, AtMostTenPointersAndNoEventsForUnknownOnes) {
  InputWorld w;
  // Ids 0 to 9 fill the ten places; 10 and 11 are turned away and leave no frame event.
  for (int id = 0; id < 12; ++id)
    w.Push(id, PointerKind::Down, {10.0f * static_cast<float>(id), 10});
  // Neither id ever went down, so both events are dropped and the event count stays at ten.
  w.Push(42, PointerKind::Move, {1, 1});
  w.Push(43, PointerKind::Up, {1, 1});
  w.Frames(1);
  EXPECT_EQ(w.in().touchCount(), engine::Input::kMaxPointers);
  EXPECT_EQ(w.in().frameEvents().size(), 10u);
  EXPECT_FALSE(w.in().FindTouch(11));
  EXPECT_EQ(w.in().screenSize(), glm::vec2(1080, 1920));

  // A second press of a held pointer is a move, for polling and routing alike.
  w.Push(0, PointerKind::Down, {500, 500});
  w.Frames(1);
  ASSERT_EQ(w.in().frameEvents().size(), 1u);
  EXPECT_EQ(w.in().frameEvents()[0].kind, PointerKind::Move);
  EXPECT_EQ(w.in().FindTouch(0)->phase, engine::TouchPhase::Moved);
  EXPECT_FALSE(w.in().GetPointerDown());
}

}  // namespace
