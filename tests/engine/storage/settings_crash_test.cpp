// A process killed at a random moment loses no write it was told had been saved, and leaves a
// file that opens cleanly.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/seeded_random.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// Writes keys until killed, reporting each one on `reportFd` once its write has returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int run, int reportFd) {
  // Each run opens the file its predecessor was killed on, so opening here also tests recovery.
  // Exit codes 3 and 4 are normal exits, which the parent's signal check rejects.
  SqliteSettings store(file);
  if (!store.status().problems.empty()) _exit(3);
  for (int i = 0;; ++i) {
    std::string key = "run" + std::to_string(run) + "_key" + std::to_string(i);
    if (i % 3 == 0) {
      store.SetString(key, "value" + std::to_string(i));
    } else {
      // The number depends on both the index and the run: key 4 of run 2 holds 4 * 7 + 2 = 30.
      store.SetInt(key, i * 7 + run);
    }
    std::string line = key + "\n";
    if (write(reportFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
  }
}

TEST(SettingsCrash, EveryReportedWriteSurvivesSigkill) {
  test::TempDir dir;
  const auto file = dir / "settings.db";
  SeededRandom random(2024);
  std::map<std::string, int> committed;  // key -> index i

  for (int run = 0; run < 20; ++run) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(file, run, fds[1]);
    }
    // The parent has to drop its own write end, or read() would never see end of file after the
    // child dies.
    close(fds[1]);

    const int killAfter = random.Range(1, 60);
    int reported = 0;
    // A read may stop in the middle of a line; the unfinished part waits here for the next one.
    std::string pending;
    char buffer[4096];
    bool killed = false;
    for (;;) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<size_t>(n));
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string key = pending.substr(0, end);
        pending.erase(0, end + 1);
        committed[key] = std::stoi(key.substr(key.find("_key") + 4));
        // Reading goes on after the kill, because lines still in the pipe were reported too and
        // must be found in the file.
        if (++reported == killAfter && !killed) {
          kill(child, SIGKILL);
          killed = true;
        }
      }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped on its own, status " << status;

    SqliteSettings reopened(file);
    ASSERT_TRUE(reopened.status().problems.empty()) << reopened.status().problems.front();
    for (const auto& [key, i] : committed) {
      // std::stoi stops at the underscore, so "run12_key4" gives run 12.
      int keyRun = std::stoi(key.substr(3));
      if (i % 3 == 0) {
        ASSERT_EQ(reopened.GetString(key), "value" + std::to_string(i)) << key;
      } else {
        ASSERT_EQ(reopened.GetInt(key, -1), i * 7 + keyRun) << key;
      }
    }
  }
  // Each run has its own key prefix and reports at least one key before it is killed, hence at
  // least 20.
  EXPECT_GE(committed.size(), 20u);
}

}  // namespace
}  // namespace engine
