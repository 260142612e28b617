/*
 * Checks the scene list and the desktop services, the latter by writing through them and looking
 * at the files they leave on disk.
 */
#include "app/engine_setup.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace burglar {
namespace {

TEST(EngineSetup, BuildListHasTheLaunchSceneAndSixLevels) {
  // An assertion, because the checks below index the list up to 6.
  ASSERT_EQ(BuildList().size(), static_cast<size_t>(kLastScene + 1));
  EXPECT_EQ(BuildList()[0], "scenes/launch.json");
  EXPECT_EQ(BuildList()[6], "scenes/level6.json");
}

TEST(EngineSetup, DesktopServicesSaveAndReportBesideTheDatabase) {
  test::TempDir dir;
  {
    // The inner block ends the services' life before the database is opened a second time, so the
    // value read back comes from disk and not from memory.
    DesktopServices desktop(dir / "burglar" / "settings.db");
    engine::Services s = desktop.services();
    ASSERT_TRUE(s.log && s.diagnostics && s.settings && s.haptics && s.random && s.reachability &&
                s.engineAnalytics && s.social && s.attribution && s.metrics);
    EXPECT_TRUE(desktop.save().status().saving);
    s.settings->SetInt("level", 3);
    s.metrics->ReportEvent("level_start", {{"level", int32_t{3}}});
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "burglar" / "analytics.jsonl"));
  engine::SqliteSettings reopened(dir / "burglar" / "settings.db");
  EXPECT_EQ(reopened.GetInt("level"), 3);
}

}  // namespace
}  // namespace burglar
