// The game log in a file: a fresh file each run, older files rotated and capped, and a folder
// that cannot be used told once without stopping anything.
#include "engine/log/file_game_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Leaves the size cap and the number of kept files at their defaults; the first test relies on a
// default of three older files.
FileGameLogOptions Options(const fs::path& folder) {
  FileGameLogOptions o;
  o.folder = folder;
  o.stem = "burglar";
  return o;
}

// Runs one whole life of a log: open, write the lines, close. It returns what the log complained
// about, and the caller reads the files only after the log is destroyed.
std::vector<std::string> Problems(FileGameLogOptions o, GameLog* echo,
                                  const std::vector<std::string>& lines) {
  // Declared before the log, since the callback holds a reference to it and locals are destroyed
  // in reverse order.
  std::vector<std::string> problems;
  FileGameLog log(std::move(o), echo, [&](const std::string& p) { problems.push_back(p); });
  for (const std::string& line : lines) log.Write(line);
  return problems;
}

// Each run shifts the older files up by one number. After five runs, run 5 is in burglar.log, runs
// 4, 3 and 2 are in .1, .2 and .3, and run 1 has been dropped.
TEST(FileGameLog, EachRunStartsAFileAndKeepsTheLastThreeBeforeIt) {
  test::TempDir dir;
  for (int run = 1; run <= 5; ++run)
    EXPECT_TRUE(Problems(Options(dir / "state"), nullptr, {"run " + std::to_string(run)}).empty());
  EXPECT_EQ(test::ReadFile(dir / "state/burglar.log"), "run 5\n");
  EXPECT_EQ(test::ReadFile(dir / "state/burglar.1.log"), "run 4\n");
  EXPECT_EQ(test::ReadFile(dir / "state/burglar.3.log"), "run 2\n");
  EXPECT_FALSE(fs::exists(dir / "state/burglar.4.log"));
}

TEST(FileGameLog, AFileThatReachesItsCapIsRotated) {
  test::TempDir dir;
  FileGameLogOptions o = Options(dir.path());
  // The cap is checked after a write: one line of 25 bytes stays below 40, the second makes 50 and
  // rotates the file at once. Twenty lines is an even number, so the last write leaves a new,
  // empty burglar.log.
  o.maxBytes = 40;
  o.keep = 2;
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("pointerDrown=(540.0, " + std::to_string(i) + ")");
  EXPECT_TRUE(Problems(o, nullptr, lines).empty());
  // Each line is 24 or 25 bytes: two to a file, the newest in burglar.log, older ones dropped.
  EXPECT_EQ(test::ReadFile(dir / "burglar.log"), "");
  EXPECT_EQ(test::ReadFile(dir / "burglar.1.log"),
            "pointerDrown=(540.0, 18)\npointerDrown=(540.0, 19)\n");
  EXPECT_EQ(test::ReadFile(dir / "burglar.2.log"),
            "pointerDrown=(540.0, 16)\npointerDrown=(540.0, 17)\n");
  EXPECT_FALSE(fs::exists(dir / "burglar.3.log"));
}

TEST(FileGameLog, AFolderThatCannotBeUsedIsToldOnceAndTheLinesStillEcho) {
  test::TempDir dir;
  // A regular file, so no folder can be created beneath it.
  std::ofstream(dir / "a-file") << "x";
  // A folder stands where the log file should go, and its child keeps a plain remove from clearing
  // it.
  fs::create_directories(dir / "taken/burglar.log/inside");
  struct Case {
    const char* what;
    FileGameLogOptions options;
    const char* problem;
  };
  FileGameLogOptions underFile = Options(dir / "a-file/state");
  FileGameLogOptions fileIsFolder = Options(dir / "taken");
  fileIsFolder.keep = 0;  // nothing moves the folder in the log file's place aside
  const Case cases[] = {
      {"folder under a file", underFile, "cannot make the log folder"},
      {"log file is a folder", fileIsFolder, "cannot write the log file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingGameLog echo;
    const std::vector<std::string> problems = Problems(c.options, &echo, {"bd=(1.0, 2.0)", "won"});
    // Two lines are written but one problem is expected: a failed log does not repeat itself per
    // line, while the echo still gets both.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.options.folder.string()), std::string::npos) << problems[0];
    EXPECT_EQ(echo.lines(), (std::vector<std::string>{"bd=(1.0, 2.0)", "won"}));
  }
}

}  // namespace
}  // namespace engine
