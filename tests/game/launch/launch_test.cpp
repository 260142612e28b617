/*
 * Checks which scene a launch opens and what it leaves in the analytics state and the settings
 * store. Each launch case starts seven empty scenes, adds a LevelLoader and runs two frames, after
 * which the loader must have switched scenes. The remaining tests cover objects that cross that
 * switch, which stored keys count as reserved, and the counters on an empty store. The analytics
 * values are static, so they are read through the class, not through an object.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/level_loader.h"
#include "game/core/stored_keys.h"
#include "game/services/dont_destroy_on_load.h"
#include "tests/game/services/services_world.h"

namespace {

using game::core::IsReservedStoredKey;
using game::core::LevelLoader;
using Quillmoor::Scripts::MyAnalytics::MyAnalytics;

struct LaunchCase {
  const char* label;
  std::optional<int32_t> storedLevel;  // none: empty store
  int expectedScene;
  // True only for a number outside 0 to 6: 0 goes to level 1 silently, just as an empty store
  // does.
  bool logsFallback;
};

class Launch : public testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, LoadsTheStoredLevelSceneOrSceneOne) {
  const LaunchCase& c = GetParam();
  test::ServicesWorld w;
  // Stored before the world starts, so the value is there when the loader runs.
  if (c.storedLevel) w.settings.SetInt("level", *c.storedLevel);
  // Scene 0 is the launch scene, 1..6 the levels; empty scenes are enough to see which one loads.
  w.Start(std::vector<std::string>(7, "empty_scene.json"), BURGLAR_TEST_DATA_DIR "/launch");
  w.Add<LevelLoader>("LevelLoader");
  w.Run(2.0 / 60.0);

  EXPECT_EQ(w.world->activeSceneIndex(), c.expectedScene);
  EXPECT_EQ(MyAnalytics::_totalUniqueLevelsCount, 6);
  EXPECT_FALSE(MyAnalytics::_levelRandomizer);
  const auto fallback = w.LogLinesStartingWith("LevelLoader:");
  if (c.logsFallback) {
    EXPECT_EQ(fallback, (std::vector<std::string>{"LevelLoader: stored level " +
                                                  std::to_string(*c.storedLevel) +
                                                  " is not a level scene, loading level 1"}));
  } else {
    EXPECT_TRUE(fallback.empty());
  }
  // The launch writes nothing to the store.
  EXPECT_EQ(w.settings.values().size(), c.storedLevel ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Launch, Launch,
    testing::Values(LaunchCase{"EmptyStore", std::nullopt, 1, false},
                    LaunchCase{"LevelZero", 0, 1, false}, LaunchCase{"LevelFour", 4, 4, false},
                    LaunchCase{"LevelSix", 6, 6, false}, LaunchCase{"LevelNine", 9, 1, true},
                    LaunchCase{"NegativeLevel", -2, 1, true}),
    [](const testing::TestParamInfo<LaunchCase>& param_info) { return param_info.param.label; });

TEST(LaunchScene, FacadeReportsAfterItsLaunchObjectIsUnloaded) {
  test::ServicesWorld w;
  w.Start(std::vector<std::string>(7, "empty_scene.json"), BURGLAR_TEST_DATA_DIR "/launch");
  auto& analytics = w.Add<MyAnalytics>("Analytics");
  auto& kept = w.world->CreateObject("Services");
  // Lets Services outlive the scene change, in contrast to Analytics, which goes with scene 0.
  kept.AddComponent<Quillmoor::Scripts::Utils::DontDestroyOnLoad>();
  w.Add<LevelLoader>("LevelLoader");
  // A Ref tests false once its object is destroyed, so it can be checked after the scene switch,
  // when the plain reference above would dangle.
  const engine::Ref<MyAnalytics> launchFacade(&analytics);
  w.Run(2.0 / 60.0);
  ASSERT_EQ(w.world->activeSceneIndex(), 1);
  EXPECT_FALSE(launchFacade);  // the launch scene's objects are gone
  EXPECT_NE(w.world->FindObject("Services"), nullptr);

  MyAnalytics::LevelStart(1, 1, "easy");  // the facade still reaches the engine's services
  ASSERT_EQ(w.analytics.Events("metrics").size(), 1u);
  EXPECT_EQ(w.analytics.Events("metrics")[0].event, "level_start");
}

TEST(StoredKeys, FixedKeysAreReservedForLargeLootNames) {
  for (const char* key :
       {"sound", "vibro", "level", "multiplyLevel", "LevelFake", "Analytics_PreviousLevel",
        "Analytics_TotalUniqueLevelsPlayed", "Analytics_TotalLevelStartCounter", "version",
        "BuildSettings: remoteConfig", "BuildSettings: androidSuperSonic"})
    EXPECT_TRUE(IsReservedStoredKey(key)) << key;
  // The match is on the whole key and its case: Level differs from level, a trailing space makes
  // sound another name, and the BuildSettings prefix alone reserves nothing.
  for (const char* name : {"Tv", "Painting", "Level", "sound ", "BuildSettings: tv", ""})
    EXPECT_FALSE(IsReservedStoredKey(name)) << name;
}

TEST(StoredKeys, FreshDeviceCountersStartFromTheirDefaults) {
  test::ServicesWorld w;
  w.Start();
  w.Add<MyAnalytics>("Analytics");
  EXPECT_EQ(MyAnalytics::_previousLevel, -1);
  EXPECT_EQ(MyAnalytics::_totalUniqueLevelsPlayed, 0);
  EXPECT_EQ(MyAnalytics::_totalLevelStartCounter, 0);
}

}  // namespace
