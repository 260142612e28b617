/*
 * Tests shared game state that needs no scene: the material mode switches and static reset of
 * Global, and the loot share helpers. A material's state is read into one value and compared
 * whole, so a property that a mode switch leaves untouched shows up as a difference. The share
 * helpers are held to exact log text and to the percent they give for zero totals and results
 * outside the int32 range.
 */
#include "game/core/global.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/game_log.h"
#include "engine/render/material.h"
#include "game/core/progress.h"

namespace {

using game::core::Global;

struct MaterialState {
  std::string renderType;
  int32_t src, dst, zwrite;
  bool alphaTest, alphaBlend, alphaPremultiply;
  int queue;
  friend bool operator==(const MaterialState&, const MaterialState&) = default;
};

MaterialState Read(const engine::Material& m) {
  // A missing tag reads as "<unset>", which matches neither of the expected states below.
  return {m.GetTag("RenderType", "<unset>"),
          m.GetInt("_SrcBlend"),
          m.GetInt("_DstBlend"),
          m.GetInt("_ZWrite"),
          m.IsKeywordEnabled("_ALPHATEST_ON"),
          m.IsKeywordEnabled("_ALPHABLEND_ON"),
          m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"),
          m.renderQueue()};
}

const MaterialState kFade{"Transparent", 5, 10, 0, false, true, false, 3000};
const MaterialState kOpaque{"", 1, 0, 1, false, false, false, -1};

TEST(MaterialModes, FadeThenOpaqueSetsEveryValueWhateverItWasBefore) {
  engine::Material m;
  // The values set here differ from what both modes expect, so each has to be overwritten by the
  // switch for the comparison to pass.
  m.SetOverrideTag("RenderType", "TransparentCutout");
  m.SetInt("_SrcBlend", 7);
  m.SetInt("_ZWrite", 3);
  m.EnableKeyword("_ALPHATEST_ON");
  m.EnableKeyword("_ALPHAPREMULTIPLY_ON");
  m.SetRenderQueue(2450);
  m.color = {0.2f, 0.3f, 0.4f, 0.5f};

  Global::ToFadeMode(m);
  EXPECT_EQ(Read(m), kFade);
  Global::ToOpaqueMode(m);
  EXPECT_EQ(Read(m), kOpaque);
  EXPECT_EQ(m.color, glm::vec4(0.2f, 0.3f, 0.4f, 0.5f));  // the caller owns the colour
  Global::ToFadeMode(m);
  EXPECT_EQ(Read(m), kFade);
}

TEST(SharedState, StartsAtTheValuesOfANewRun) {
  // Values are moved away from their start first, so that the reset has something to undo.
  Global::StealTime = 3.0f;
  Global::voryet = Global::ShowHind = Global::GameLoaded = true;
  Global::MultiplySpeed = 2.0f;
  Global::ResetStatics();
  EXPECT_EQ(Global::StealTime, 1.0f);
  EXPECT_EQ(Global::MultiplySpeed, 1.0f);
  EXPECT_FALSE(Global::voryet || Global::gruz || Global::LevelLose || Global::GameLoaded ||
               Global::stealProcessing || Global::ShowHind);
  EXPECT_FALSE(Global::GameLogic || Global::Player || Global::bar);
  EXPECT_TRUE(Global::UO_name.empty());
}

TEST(LevelProgress, ShareAndPercentOfLootTaken) {
  struct Case {
    int32_t total, left;
    const char* y;
    const char* z;
    int32_t percent;
  };
  // The share is (total - left) / total: 3 and 1 give 0.6666667, and the percent is cut off to 66,
  // not rounded to 67. A total of 0 gives NaN or infinity, both reported as 0 percent. The last
  // case reaches about -1E+10 percent, below the int32 range, and yields the int32 minimum.
  const Case cases[] = {
      {3, 1, "Y0.6666667", "Z66.66667", 66},
      {4, 1, "Y0.75", "Z75", 75},
      {3, 3, "Y0", "Z0", 0},
      {7, 0, "Y1", "Z100", 100},
      {0, 0, "YNaN", "ZNaN", 0},
      {0, -2, "YInfinity", "ZInfinity", 0},
      {1, 100000000, "Y-1E+08", "Z-1E+10", std::numeric_limits<int32_t>::min()},
  };
  for (const Case& c : cases) {
    engine::RecordingGameLog log;
    const float share = game::core::ProgressShare(c.total, c.left);
    // Logs two lines in a fixed order: the share with "Y", then the share times 100 with "Z".
    game::core::LogProgressShare(log, share);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{c.y, c.z})) << c.total << "/" << c.left;
    EXPECT_EQ(game::core::ProgressPercent(share), c.percent) << c.total << "/" << c.left;
  }
}

}  // namespace
