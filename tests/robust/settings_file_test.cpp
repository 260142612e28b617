// Settings databases made by other tools open with their values.
#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/storage/sqlite_settings.h"
#include "tests/support/temp_dir.h"

namespace {

void Exec(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// SQL table names are case-blind: a table created as "Settings" is the settings table.
TEST(SettingsFile, TableNamedInOtherCaseKeepsItsValues) {
  test::TempDir dir;
  const auto file = dir / "settings.db";
  Exec(file,
       "CREATE TABLE Settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, text_value TEXT);"
       "INSERT INTO Settings VALUES ('level', 3, NULL), ('version', NULL, '0.1.0');");
  {
    engine::SqliteSettings store(file);
    EXPECT_TRUE(store.status().problems.empty());
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_EQ(store.GetString("version"), "0.1.0");
    store.SetInt("level", 4);
  }
  engine::SqliteSettings reopened(file);
  EXPECT_EQ(reopened.GetInt("level"), 4);
  EXPECT_EQ(reopened.GetString("version"), "0.1.0");
}

}  // namespace
