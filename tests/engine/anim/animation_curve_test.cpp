#include "engine/anim/animation_curve.h"

#include <gtest/gtest.h>

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, EvaluatesAtKeysBetweenKeysAndPastTheEnds) {
  // Flat tangents: a smooth step 0 -> 10 over one second, then a straight ramp to 20 at t = 3.
  AnimationCurve curve(
      {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 10.0f, 0.0f, 5.0f}, {3.0f, 20.0f, 5.0f, 0.0f}});
  struct Case {
    float time;
    float value;
  } const cases[] = {
      {-5.0f, 0.0f},                                    // before the first key: held
      {0.0f, 0.0f},                                     // at keys
      {1.0f, 10.0f},    {3.0f, 20.0f},   {0.5f, 5.0f},  // Hermite midpoint with flat tangents
      {0.25f, 1.5625f}, {2.0f, 15.0f},    // tangents equal to the chord slope: a straight line
      {2.5f, 17.5f},    {100.0f, 20.0f},  // after the last key: held
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-4f) << "t=" << c.time;
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
  // Same end values, steep leaving tangent: overshoots the straight line early on.
  AnimationCurve steep({{0.0f, 0.0f, 0.0f, 4.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  EXPECT_GT(steep.Evaluate(0.25f), 0.25f);
  EXPECT_NEAR(steep.Evaluate(0.25f), 0.71875f, 1e-5f);  // h10 * 4 + h01
}

TEST(AnimationCurve, EmptySingleAndUnsortedCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
  EXPECT_EQ(AnimationCurve::Constant(3.0f).Evaluate(-1.0f), 3.0f);
  EXPECT_EQ(AnimationCurve::Constant(3.0f).Evaluate(9.0f), 3.0f);
  AnimationCurve unsorted({{2.0f, 4.0f, 0, 0}, {0.0f, 0.0f, 0, 0}});
  EXPECT_EQ(unsorted.keys().front().time, 0.0f);
  EXPECT_NEAR(unsorted.Evaluate(1.0f), 2.0f, 1e-5f);
  AnimationCurve linear = AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 0.0f);
  EXPECT_NEAR(linear.Evaluate(0.5f), 0.75f, 1e-5f);
}

}  // namespace
