// The game killed (SIGKILL) at random points while it plays and saves: the database always
// opens cleanly and holds exactly the writes the trace reported, plus at most the one step
// that was committed when the kill came before its lines. And killed at each commit of a level
// change: the level counters are those from before the change or from after it. Runs are
// deterministic, so a run that was not killed gives the full sequence of writes to compare with.
//
// 20 kills in the normal suite; BURGLAR_CRASH_RUNS=200 for the long version.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/seeded_random.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Values = std::map<std::string, Json>;  // key -> integer or string

struct Start {
  int scene;
  double seconds;
};
// Launch scene (first saves at once) and a later level (a save on each restart).
constexpr Start kStarts[] = {{0, 25.0}, {4, 25.0}};
// The most writes one game step commits together (the level counters).
constexpr size_t kLargestStep = 3;

std::vector<std::string> Args(const Start& start, const fs::path& save) {
  return {"simulate",  "--autoplay",
          "--scene",   std::to_string(start.scene),
          "--seconds", std::to_string(start.seconds),
          "--seed",    "11",
          "--save",    save.string(),
          "--trace",   "/dev/stdout"};
}

// The "save" lines of a trace, in order, as {key, value}.
std::vector<std::pair<std::string, Json>> Saves(const std::string& trace) {
  std::vector<std::pair<std::string, Json>> out;
  size_t start = 0;
  for (size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
    Json line = Json::parse(trace.substr(start, end - start), nullptr, false);
    if (line.is_object() && line.value("kind", "") == "save")
      out.emplace_back(line["key"].get<std::string>(), line["value"]);
  }
  return out;
}

Values After(const std::vector<std::pair<std::string, Json>>& saves, size_t count) {
  Values v;
  for (size_t i = 0; i < count && i < saves.size(); ++i) v[saves[i].first] = saves[i].second;
  return v;
}

// Every row of the settings table, read straight from the file.
Values ReadDatabase(const fs::path& file) {
  Values v;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM settings", -1, &s,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (sqlite3_column_type(s, 2) == SQLITE_TEXT)
          v[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        else
          v[key] = sqlite3_column_int64(s, 1);
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return v;
}

// One game process whose trace arrives on a pipe; killed once `killAfter` saves were read.
struct Victim {
  pid_t pid = -1;
  int fd = -1;
  size_t killAfter = 0;
  size_t savesSeen = 0;
  bool killed = false;
  std::string trace, pending;
  fs::path save;
  const Start* start = nullptr;
};

std::unique_ptr<Victim> Launch(const Start& start, const fs::path& save, size_t killAfter) {
  auto v = std::make_unique<Victim>();
  v->start = &start;
  v->save = save;
  v->killAfter = killAfter;
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  const std::vector<std::string> args = Args(start, save);
  v->pid = fork();
  if (v->pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(BURGLAR_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BURGLAR_BINARY, argv.data());
    _exit(127);
  }
  close(fds[1]);
  v->fd = fds[0];
  return v;
}

// Reads what is there; false at the end of the output.
bool Feed(Victim& v) {
  char buffer[8192];
  const ssize_t n = read(v.fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  v.trace.append(buffer, static_cast<size_t>(n));
  v.pending.append(buffer, static_cast<size_t>(n));
  for (size_t end; (end = v.pending.find('\n')) != std::string::npos;) {
    if (v.pending.find(",\"kind\":\"save\"") < end) ++v.savesSeen;
    v.pending.erase(0, end + 1);
  }
  if (!v.killed && v.savesSeen >= v.killAfter) {
    kill(v.pid, SIGKILL);
    v.killed = true;
  }
  return true;
}

int Runs() {
  const char* value = std::getenv("BURGLAR_CRASH_RUNS");
  const int runs = value ? std::atoi(value) : 0;
  return runs > 0 ? runs : 20;
}

TEST(SaveCrash, KilledWhilePlayingKeepsEveryReportedSave) {
  test::TempDir dir;
  std::vector<std::vector<std::pair<std::string, Json>>> reference;
  for (const Start& start : kStarts) {
    const fs::path save = dir / ("reference" + std::to_string(start.scene) + ".db");
    const test::ProcessResult r = test::RunProcess(BURGLAR_BINARY, Args(start, save));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    reference.push_back(Saves(r.out));
    ASSERT_GE(reference.back().size(), 3u) << "too few saves to kill between";
    ASSERT_EQ(ReadDatabase(save), After(reference.back(), reference.back().size()));
  }

  engine::SeededRandom random(2024);
  const int runs = Runs();
  constexpr size_t kAtOnce = 4;
  std::vector<std::unique_ptr<Victim>> running;
  int launched = 0, checked = 0, killedMidRun = 0;
  while (checked < runs) {
    while (running.size() < kAtOnce && launched < runs) {
      const size_t which = static_cast<size_t>(launched) % std::size(kStarts);
      const size_t total = reference[which].size();
      const size_t killAfter = static_cast<size_t>(random.Range(1, static_cast<int>(total) + 1));
      running.push_back(
          Launch(kStarts[which], dir / ("run" + std::to_string(launched) + ".db"), killAfter));
      ASSERT_TRUE(running.back());
      ++launched;
    }
    std::vector<pollfd> fds;
    for (const auto& v : running) fds.push_back({v->fd, POLLIN, 0});
    ASSERT_GE(poll(fds.data(), fds.size(), -1), 0);
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Victim& v = *running[i];
      if (Feed(v)) continue;
      close(v.fd);
      int status = 0;
      waitpid(v.pid, &status, 0);
      const size_t which = static_cast<size_t>(v.start - kStarts);
      const auto& full = reference[which];
      const auto seen = Saves(v.trace);
      const std::string what = "scene " + std::to_string(v.start->scene) + ", killed after " +
                               std::to_string(v.killAfter) + " saves, " +
                               std::to_string(seen.size()) + " reported";
      if (WIFSIGNALED(status)) ++killedMidRun;
      ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << what;
      // The trace is the reference's, cut short.
      ASSERT_LE(seen.size(), full.size()) << what;
      for (size_t k = 0; k < seen.size(); ++k)
        ASSERT_EQ(seen[k], full[k]) << what << ", save " << k;

      {
        engine::SqliteSettings reopened(v.save);
        ASSERT_TRUE(reopened.status().problems.empty())
            << what << ": " << reopened.status().problems.front();
        ASSERT_TRUE(reopened.status().saving) << what;
      }
      // The step being committed when the kill came may be in the file without its lines:
      // up to kLargestStep writes (that a step is kept whole is checked below).
      const Values stored = ReadDatabase(v.save);
      bool matches = false;
      for (size_t more = 0; more <= kLargestStep && seen.size() + more <= full.size(); ++more)
        matches = matches || stored == After(full, seen.size() + more);
      ASSERT_TRUE(matches) << what;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      ++checked;
    }
  }
  EXPECT_GT(killedMidRun, runs / 2) << "most runs are to be killed while playing";
}

// The level counters as stored: {"level", "multiplyLevel", "LevelFake"}.
std::vector<Json> Counters(const Values& v) {
  std::vector<Json> out;
  for (const char* key : {"level", "multiplyLevel", "LevelFake"})
    out.push_back(v.count(key) ? v.at(key) : Json());
  return out;
}

// A level scene starts on a save from an earlier level: the start updates the three counters.
// The game is killed at its 1st, 2nd, ... sync of written data (each commit syncs the log)
// until a run ends by itself; after every kill the file opens cleanly and holds the counters
// of before or of after the start, never a mix.
TEST(SaveCrash, KilledAtEachCommitOfALevelChangeKeepsTheCountersWhole) {
  struct Case {
    int storedLevel, storedLoops, scene;
    std::vector<Json> after;
  } cases[] = {
      {6, 2, 1, {1, 3, 19}},  // a new loop: all three change
      {3, 0, 4, {4, 0, 4}},   // the next level of the loop
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const fs::path start = dir / ("start" + std::to_string(c.scene) + ".db");
    {
      engine::SqliteSettings store(start);
      store.SetInt("level", c.storedLevel);
      store.SetInt("multiplyLevel", c.storedLoops);
      store.SetInt("LevelFake", c.storedLevel + 6 * c.storedLoops);
    }
    const std::vector<Json> before = Counters(ReadDatabase(start));
    int kills = 0;
    for (int sync = 1;; ++sync) {
      ASSERT_LT(sync, 200) << "the run never ends by itself";
      const fs::path save = dir / ("run" + std::to_string(c.scene) + "-" + std::to_string(sync));
      fs::copy_file(start, save);
      const test::ProcessResult r = test::RunProcess(
          BURGLAR_BINARY,
          {"simulate", "--scene", std::to_string(c.scene), "--seconds", "0.5", "--save",
           save.string()},
          {{"LD_PRELOAD", BURGLAR_KILL_AT_SYNC_LIBRARY},
           {"BURGLAR_KILL_AT_SYNC", std::to_string(sync)},
           // The sanitizer runtime of the asan build need not come first for this library.
           {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}});
      const std::string what =
          "scene " + std::to_string(c.scene) + ", killed at sync " + std::to_string(sync);
      {
        engine::SqliteSettings reopened(save);
        ASSERT_TRUE(reopened.status().problems.empty())
            << what << ": " << reopened.status().problems.front();
      }
      const std::vector<Json> stored = Counters(ReadDatabase(save));
      if (r.exitCode == 0) {
        EXPECT_EQ(stored, c.after) << what << ": the run that was not killed";
        break;
      }
      ASSERT_EQ(r.exitCode, -1) << what << "\n" << r.err;
      ++kills;
      EXPECT_TRUE(stored == before || stored == c.after)
          << what << ": level " << stored[0] << ", multiplyLevel " << stored[1] << ", LevelFake "
          << stored[2];
    }
    EXPECT_GE(kills, 1) << "the start is to be killed at least once";
  }
}

}  // namespace
