/*
 * Checks the names of the haptic presets and the recording implementation, which notes a played
 * preset in its own list and as a line in the trace it was given, both only while it is active.
 * The null implementation is merely switched off and played.
 */
#include "engine/platform/haptics.h"

#include <gtest/gtest.h>

#include "engine/log/trace.h"

namespace {

using engine::HapticPreset;

TEST(Haptics, PresetsHaveTheirNames) {
  struct Case {
    HapticPreset preset;
    const char* name;
  } const cases[] = {
      {HapticPreset::Selection, "Selection"},     {HapticPreset::Success, "Success"},
      {HapticPreset::Warning, "Warning"},         {HapticPreset::Failure, "Failure"},
      {HapticPreset::LightImpact, "LightImpact"}, {HapticPreset::MediumImpact, "MediumImpact"},
      {HapticPreset::HeavyImpact, "HeavyImpact"}, {HapticPreset::RigidImpact, "RigidImpact"},
      {HapticPreset::SoftImpact, "SoftImpact"},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::ToString(c.preset), c.name);
}

TEST(Haptics, RecordsToTheTraceOnlyWhileSwitchedOn) {
  engine::Trace trace;
  engine::RecordingHaptics haptics(&trace);
  EXPECT_TRUE(haptics.isActive());
  haptics.Play(HapticPreset::LightImpact);
  haptics.SetActive(false);
  // These two are dropped, not held back: after switching on again, played() has LightImpact and
  // Selection and nothing between them.
  haptics.Play(HapticPreset::Success);
  haptics.Play(HapticPreset::Failure);
  EXPECT_FALSE(haptics.isActive());
  haptics.SetActive(true);
  haptics.Play(HapticPreset::Selection);
  EXPECT_EQ(haptics.played(),
            (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::Selection}));
  // This is an ASSERT because the lines are indexed next, and a missing one would be read out of
  // bounds.
  ASSERT_EQ(trace.lines().size(), 2u);
  EXPECT_NE(trace.lines()[0].find("\"kind\":\"haptic\""), std::string::npos) << trace.lines()[0];
  EXPECT_NE(trace.lines()[0].find("\"preset\":\"LightImpact\""), std::string::npos);
  EXPECT_NE(trace.lines()[1].find("\"preset\":\"Selection\""), std::string::npos);

  engine::NullHaptics quiet;
  quiet.SetActive(false);
  EXPECT_FALSE(quiet.isActive());
  quiet.Play(HapticPreset::Success);
}

}  // namespace
