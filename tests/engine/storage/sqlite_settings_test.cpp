#include "engine/storage/sqlite_settings.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/log/game_log.h"
#include "engine/storage/settings_path.h"
#include "engine/storage/stored_settings.h"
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

void SetByte(const fs::path& file, size_t offset, char value) {
  std::string bytes = test::ReadFile(file);
  bytes.at(offset) = value;
  WriteBytes(file, bytes);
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
    testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path& f) {
                     std::string bytes;
                     for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 7919));
                     WriteBytes(f, bytes);
                   }},
        DamageCase{"TextFile", [](const fs::path& f) { WriteBytes(f, "level=4\nsound=1\n"); }},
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
        // Headers SQLite reads but will not write through: a write version above
        // its own opens the file read-only, an unknown schema format not at all.
        DamageCase{"NewerWriteVersion", [](const fs::path& f) { MakeStore(f), SetByte(f, 18, 3); }},
        DamageCase{"UnknownSchemaFormat",
                   [](const fs::path& f) { MakeStore(f), SetByte(f, 47, 5); }},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& f) {
                     // Same table name, other columns: some other program's file.
                     sqlite3* db = nullptr;
                     sqlite3_open(f.c_str(), &db);
                     sqlite3_exec(db, "CREATE TABLE settings (name TEXT, other BLOB)", nullptr,
                                  nullptr, nullptr);
                     sqlite3_close(db);
                   }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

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

// A damaged file whose name leaves no room for ".damaged-<n>" goes to a short name in the same
// folder; with no free name at all it stays where it is and nothing is saved. (A name of 255
// characters (above 247) leaves no room for the journal of a fresh store either, which is a second
// message.)
TEST(SqliteSettings, DamagedFileWithALongNameIsMovedToAShortName) {
  const struct {
    size_t nameLength;
    int shortNamesTaken;
    const char* movedTo;  // nullptr: not moved
    bool saves;
  } cases[] = {{246, 0, "damaged-1.db", true},
               {247, 2, "damaged-3.db", true},
               {255, 0, "damaged-1.db", false},
               {250, 1000, nullptr, false}};
  for (const auto& c : cases) {
    test::TempDir dir;
    const fs::path file = dir / std::string(c.nameLength, 's');
    const std::string damage = "not a database, long enough to be no header at all............";
    WriteBytes(file, damage);
    for (int n = 1; n <= c.shortNamesTaken; ++n)
      WriteBytes(dir / ("damaged-" + std::to_string(n) + ".db"), "earlier copy");

    RecordingDiagnostics diagnostics;
    SqliteSettings store(file, &diagnostics);
    const std::string what = std::to_string(c.nameLength) + " characters";
    const size_t messages = c.movedTo && !c.saves ? 2 : 1;
    ASSERT_EQ(diagnostics.warnings.size(), messages) << what << ": " << diagnostics.warnings.back();
    EXPECT_TRUE(Contains(diagnostics.warnings[0], file.string())) << diagnostics.warnings[0];
    EXPECT_EQ(store.status().saving, c.saves) << what;
    if (!c.saves) {
      EXPECT_TRUE(Contains(diagnostics.warnings.back(), "in memory")) << what;
    }
    store.SetInt("level", 2);
    EXPECT_EQ(store.GetInt("level"), 2);
    if (c.movedTo) {
      EXPECT_EQ(store.status().movedAside, dir / c.movedTo) << what;
      EXPECT_EQ(test::ReadFile(dir / c.movedTo), damage) << what;
    } else {
      EXPECT_FALSE(store.status().movedAside) << what;
      EXPECT_EQ(test::ReadFile(file), damage) << what << ": the file is left as it was";
    }
  }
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

// Runs `body` in a child process as an unprivileged user when this one is root (permissions
// do not stop root), returning what `body` returns: "" for success, else what went wrong.
// nullopt when no unprivileged user can be had.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    close(fds[0]);
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(2);
    }
    const std::string result = body();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + result;
  return result;
}

// A read-only folder holding a store, or none: the stored values are shown (whichever journal
// the file was written with), changes are kept in memory with one message, the folder is
// left as it was.
TEST(SqliteSettings, ReadOnlyFolderShowsTheStoredValuesAndKeepsChangesInMemory) {
  enum class File { None, WriteAheadLog, RollbackJournal };
  for (const File kind : {File::None, File::WriteAheadLog, File::RollbackJournal}) {
    const auto result = RunUnprivileged([kind]() -> std::string {
      char pattern[] = "/tmp/burglar-readonly-XXXXXX";
      if (!mkdtemp(pattern)) return "no temp folder";
      const fs::path folder = pattern;
      const fs::path file = folder / "settings.db";
      if (kind == File::WriteAheadLog) {
        SqliteSettings store(file);
        store.SetInt("level", 4);
      } else if (kind == File::RollbackJournal) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
                     "text_value TEXT); INSERT INTO settings VALUES ('level', 4, NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
      }
      const std::string before = test::ReadFile(file);
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      std::string problem;
      {
        RecordingDiagnostics diagnostics;
        SqliteSettings store(file, &diagnostics);
        const int expected = kind == File::None ? 0 : 4;
        if (store.GetInt("level") != expected)
          problem = "stored level " + std::to_string(store.GetInt("level")) + " is shown";
        store.SetInt("level", 5);
        if (store.GetInt("level") != 5) problem = "a change is not kept in memory";
        if (store.status().saving) problem = "it says it saves";
        if (diagnostics.warnings.size() != 1 || !Contains(diagnostics.warnings[0], "in memory"))
          problem = "not one message about keeping settings in memory";
      }
      std::error_code ec;
      const auto entries = std::distance(fs::directory_iterator(folder, ec), {});
      if (problem.empty() && test::ReadFile(file) != before) problem = "the file changed";
      if (problem.empty() && entries != (kind == File::None ? 0 : 1))
        problem = "files were made in the folder";
      fs::permissions(folder, fs::perms::owner_all);
      fs::remove_all(folder, ec);
      return problem;
    });
    if (!result) GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(*result, "") << "file kind " << static_cast<int>(kind);
  }
}

// Games started together on one new save all save to it: the first statements wait for each
// other's locks instead of giving up.
TEST(SqliteSettings, GamesOpeningOneNewSaveTogetherAllSave) {
  constexpr int kGames = 8;
  for (int round = 0; round < 20; ++round) {
    test::TempDir dir;
    const fs::path file = dir / "settings.db";
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(go[1]);
        char start;
        if (read(go[0], &start, 1) < 0) _exit(3);  // all of them start at once
        SqliteSettings store(file);
        store.SetInt("game" + std::to_string(g), g);
        _exit(store.status().saving && store.status().problems.empty() ? 0 : 1);
      }
      games.push_back(child);
    }
    close(go[0]);
    close(go[1]);  // end of file: go
    for (const pid_t game : games) {
      int status = 0;
      waitpid(game, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    SqliteSettings reopened(file);
    for (int g = 0; g < kGames; ++g) EXPECT_EQ(reopened.GetInt("game" + std::to_string(g), -1), g);
  }
}

TEST(SqliteSettings, ABatchIsOneTransactionThatOutlivesTheStore) {
  test::TempDir dir;
  const fs::path file = dir / "settings.db";
  {
    SqliteSettings store(file);
    SettingsBatch batch(store);
    store.SetInt("multiplyLevel", 1);
    store.SetInt("level", 1);
    store.SetInt("LevelFake", 7);
    // Not yet in the file: another reader sees the state before the batch.
    SqliteSettings other(file);
    EXPECT_FALSE(other.HasKey("level"));
  }
  SqliteSettings reopened(file);
  EXPECT_EQ(reopened.GetInt("multiplyLevel"), 1);
  EXPECT_EQ(reopened.GetInt("level"), 1);
  EXPECT_EQ(reopened.GetInt("LevelFake"), 7);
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

TEST(SettingsPath, FollowsTheBaseDirectoryConvention) {
  // The saves under the data home, the log under the state home; each variable only when it is
  // an absolute path.
  struct Case {
    const char* variable;
    fs::path (*folder)(std::string_view);
    fs::path suffix;  // what goes under the folder
    const char* fallback;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME", [](std::string_view a) { return DefaultSettingsPath(a); },
       "burglar/settings.db", "/home/player/.local/share"},
      {"XDG_STATE_HOME", DefaultStateDirectory, "burglar", "/home/player/.local/state"},
  };
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const char* saved = std::getenv(c.variable);
    const std::string value = saved ? saved : "";
    setenv(c.variable, "/data/here", 1);
    EXPECT_EQ(c.folder("burglar"), fs::path("/data/here") / c.suffix);
    setenv(c.variable, "relative/ignored", 1);
    EXPECT_EQ(c.folder("burglar"), fs::path(c.fallback) / c.suffix);
    unsetenv(c.variable);
    EXPECT_EQ(c.folder("burglar"), fs::path(c.fallback) / c.suffix);
    if (saved) setenv(c.variable, value.c_str(), 1);
  }
  if (savedHome) setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace engine
