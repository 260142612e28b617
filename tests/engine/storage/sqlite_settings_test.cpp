#include "engine/storage/sqlite_settings.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/log/game_log.h"
#include "engine/storage/settings_path.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SqliteSettings, ValuesOutliveTheStoreAndItsFolderIsCreated) {
  test::TempDir dir;
  fs::path file = dir / "nested" / "burglar" / "settings.db";
  {
    SqliteSettings store(file);
    EXPECT_TRUE(store.status().saving);
    EXPECT_TRUE(store.status().problems.empty());
    store.SetInt("level", 4);
    store.SetInt("multiplyLevel", 2);
    store.SetString("version", "0.1.0");
    store.SetInt("level", 5);
  }
  SqliteSettings reopened(file);
  EXPECT_TRUE(reopened.status().problems.empty());
  EXPECT_EQ(reopened.GetInt("level"), 5);
  EXPECT_EQ(reopened.GetInt("multiplyLevel"), 2);
  EXPECT_EQ(reopened.GetString("version"), "0.1.0");
  EXPECT_EQ(reopened.GetInt("missing", -1), -1);
}

// A file that is not a healthy settings database.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& file)> damage;
};

class DamagedFile : public testing::TestWithParam<DamageCase> {};

// A real store with enough rows to span several pages, closed so it is all in the main file.
void MakeStore(const fs::path& file) {
  SqliteSettings store(file);
  for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'x'));
}

TEST_P(DamagedFile, IsReportedMovedAsideAndAFreshStoreStarts) {
  test::TempDir dir;
  fs::path file = dir / "settings.db";
  GetParam().damage(file);
  const std::string original = test::ReadFile(file);

  RecordingDiagnostics diagnostics;
  SqliteSettings store(file, &diagnostics);

  ASSERT_EQ(store.status().problems.size(), 1u);
  const std::string& message = store.status().problems[0];
  EXPECT_TRUE(Contains(message, file.string())) << message;
  EXPECT_TRUE(Contains(message, "damaged")) << message;
  ASSERT_EQ(diagnostics.warnings.size(), 1u);
  EXPECT_EQ(diagnostics.warnings[0], message);

  fs::path aside = file;
  aside += ".damaged-1";
  ASSERT_EQ(store.status().movedAside, aside);
  EXPECT_EQ(test::ReadFile(aside), original) << "the damaged file is kept as it was";

  EXPECT_TRUE(store.status().saving);
  EXPECT_FALSE(store.HasKey("key1"));
  store.SetInt("level", 3);
  SqliteSettings reopened(file);
  EXPECT_TRUE(reopened.status().problems.empty());
  EXPECT_EQ(reopened.GetInt("level"), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedFile,
    testing::Values(DamageCase{"GarbageBytes",
                               [](const fs::path& f) {
                                 std::string bytes;
                                 for (int i = 0; i < 5000; ++i)
                                   bytes.push_back(static_cast<char>(i * 7919));
                                 WriteBytes(f, bytes);
                               }},
                    DamageCase{"TextFile",
                               [](const fs::path& f) { WriteBytes(f, "level=4\nsound=1\n"); }},
                    DamageCase{"TruncatedHeader",
                               [](const fs::path& f) {
                                 MakeStore(f);
                                 fs::resize_file(f, 60);
                               }},
                    DamageCase{"TruncatedPages",
                               [](const fs::path& f) {
                                 MakeStore(f);
                                 fs::resize_file(f, fs::file_size(f) / 2 + 100);
                               }},
                    DamageCase{"OverwrittenPages",
                               [](const fs::path& f) {
                                 MakeStore(f);
                                 std::string bytes = test::ReadFile(f);
                                 for (size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = '\x5a';
                                 WriteBytes(f, bytes);
                               }},
                    DamageCase{"ForeignDatabase",
                               [](const fs::path& f) {
                                 // Same table name, other columns: some other program's file.
                                 sqlite3* db = nullptr;
                                 sqlite3_open(f.c_str(), &db);
                                 sqlite3_exec(db, "CREATE TABLE settings (name TEXT, other BLOB)",
                                              nullptr, nullptr, nullptr);
                                 sqlite3_close(db);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteSettings, EarlierDamagedCopiesAreNeverOverwritten) {
  test::TempDir dir;
  fs::path file = dir / "settings.db";
  WriteBytes(file, "first damaged file, long enough to not be a database header at all......");
  { SqliteSettings store(file); }
  WriteBytes(file, "second damaged file, long enough to not be a database header at all.....");
  SqliteSettings store(file);
  fs::path second = file;
  second += ".damaged-2";
  ASSERT_EQ(store.status().movedAside, second);
  EXPECT_TRUE(Contains(test::ReadFile(fs::path(file) += ".damaged-1"), "first"));
  EXPECT_TRUE(Contains(test::ReadFile(second), "second"));
}

TEST(SqliteSettings, UnusablePlaceKeepsValuesInMemoryWithOneMessage) {
  test::TempDir dir;
  WriteBytes(dir / "not-a-folder", "x");
  const fs::path places[] = {dir / "not-a-folder" / "settings.db", dir.path()};
  for (const auto& place : places) {
    RecordingDiagnostics diagnostics;
    SqliteSettings store(place, &diagnostics);
    EXPECT_FALSE(store.status().saving);
    for (int i = 0; i < 50; ++i) store.SetInt("level", i);
    store.SetString("version", "0.1.0");
    EXPECT_EQ(store.GetInt("level"), 49);
    EXPECT_EQ(store.GetString("version"), "0.1.0");
    ASSERT_EQ(diagnostics.warnings.size(), 1u) << "one message, not one per write";
    EXPECT_TRUE(Contains(diagnostics.warnings[0], place.string())) << diagnostics.warnings[0];
    EXPECT_TRUE(Contains(diagnostics.warnings[0], "in memory")) << diagnostics.warnings[0];
  }
}

TEST(SqliteSettings, ReadOnlyFolderKeepsValuesInMemory) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  test::TempDir dir;
  fs::path folder = dir / "locked";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  RecordingDiagnostics diagnostics;
  {
    SqliteSettings store(folder / "settings.db", &diagnostics);
    store.SetInt("level", 2);
    EXPECT_EQ(store.GetInt("level"), 2);
    EXPECT_FALSE(store.status().saving);
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(diagnostics.warnings.size(), 1u);
}

// The disk fills up part-way through a run (a file size limit in a child process stands in for
// it): one message, the store keeps answering from memory, and the file opens cleanly afterwards
// with the writes made before the disk was full.
TEST(SqliteSettings, FullDiskStopsSavingButNotTheGame) {
  test::TempDir dir;
  fs::path file = dir / "settings.db";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordingDiagnostics diagnostics;
    SqliteSettings store(file, &diagnostics);
    const std::string big(2000, 'v');
    for (int i = 0; i < 200; ++i) store.SetString("item" + std::to_string(i), big);
    bool ok = !store.status().saving && diagnostics.warnings.size() == 1 &&
              store.GetString("item199") == big && Contains(diagnostics.warnings[0], file.string());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);

  SqliteSettings reopened(file);
  EXPECT_TRUE(reopened.status().problems.empty());
  EXPECT_TRUE(reopened.HasKey("item0"));
  EXPECT_FALSE(reopened.HasKey("item199"));
}

TEST(SettingsPath, FollowsTheDataHomeConvention) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";

  setenv("XDG_DATA_HOME", "/data/here", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(DefaultSettingsPath("burglar"), fs::path("/data/here/burglar/settings.db"));
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(DefaultSettingsPath("burglar"),
            fs::path("/home/player/.local/share/burglar/settings.db"));
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(DefaultSettingsPath("burglar"),
            fs::path("/home/player/.local/share/burglar/settings.db"));

  if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (savedHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace engine
