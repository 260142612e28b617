/*
 * Checks the command line from outside: exit status, printed text and whether a save was left
 * behind. Most cases call RunCommandLine in this process with string streams; the last test starts
 * the real binary to see that the same results reach its exit status and streams. XDG_DATA_HOME
 * points into a temporary folder in the tests that look for saves, so an unwanted default save
 * would show up there and not in the user's own data.
 */
#include "app/cli.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace burglar {
namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(BURGLAR_TEST_DATA_DIR) + "/app/content";

struct Outcome {
  int status;
  std::string out, err;
};

Outcome RunBurglar(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

// Sets XDG_DATA_HOME for one test, so a default save would land in a folder we can watch.
class ScopedDataHome {
 public:
  // Keeps the old value before overwriting it. An empty saved_ stands for a variable that was not
  // set, which the destructor then removes again.
  explicit ScopedDataHome(const fs::path& dir) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (saved_.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    }
  }

 private:
  std::string saved_;
};

TEST(CommandLine, BadInputExitsWithTwoAndOneMessageAndTouchesNoSave) {
  test::TempDir dir;
  ScopedDataHome dataHome(dir / "data");
  std::ofstream(dir / "bad.jsonl") << "{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 2}\n"
                                   << "{\"t\": 0.5, \"op\": \"down\", \"x\": 1, \"y\": 2}\n";
  std::ofstream(dir / "broken.jsonl") << "{\"t\": 1, \"op\": \n";
  const std::string save = (dir / "save.db").string();
  // The parent folder does not exist, so the trace file cannot be created there.
  const std::string missingFolder = (dir / "no-such-folder" / "trace.jsonl").string();

  // Each case pairs the arguments with a piece of text that the error message must contain.
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"dance"}, "dance"},
      {{"simulate", "--bogus"}, "--bogus"},
      {{"simulate", "--scene", "7"}, "7"},
      {{"simulate", "--scene", "-1"}, "-1"},
      {{"simulate", "--scene", "two"}, "'two' is not a whole number"},
      {{"simulate", "--scene", "1.5"}, "'1.5' is not a whole number"},
      {{"simulate", "--scene", "1e1"}, "'1e1' is not a whole number"},
      {{"simulate", "--scene", "99999999999999999999"}, "is not in range 0 to 6"},
      {{"simulate", "--seconds", "1e-300"}, "less than one frame"},
      {{"simulate", "--seconds", "0"}, "seconds"},
      {{"simulate", "--seed", "many"}, "many"},
      {{"simulate", "--input", (dir / "none.jsonl").string()}, "none.jsonl: no such input script"},
      {{"simulate", "--input", (dir / "bad.jsonl").string()},
       "bad.jsonl:2: time 0.5 is before the previous line's 1"},
      {{"simulate", "--input", (dir / "broken.jsonl").string()}, "broken.jsonl:1: not valid JSON"},
      {{"simulate", "--input", dir.path().string()}, "is a folder"},
      {{"simulate", "--trace", missingFolder}, missingFolder},
      {{"simulate", "--trace", dir.path().string()}, "is a folder"},
      {{"simulate", "--content", (dir / "nothing").string()}, "content folder"},
      {{"check-content", "--content", (dir / "nothing").string()}, "content folder"},
      {{"screenshot", "--out", (dir / "s.png").string(), "--select", "Car_01"}, "--inspector"},
  };
  for (const auto& c : cases) {
    // Every case runs twice, since a simulate run writes to the named save in one round and would
    // use the default one in the other. Neither may appear.
    for (bool explicitSave : {true, false}) {
      std::vector<std::string> args = c.args;
      // Testing args[0] first matters: a case such as {"--bogus"} has no args[1] to read. Cases
      // that bring their own --content keep it, as the folder is what they test.
      if (args[0] == "simulate" && args[1] != "--content") {
        args.insert(args.end(), {"--content", kContent});
        if (explicitSave) args.insert(args.end(), {"--save", save});
      }
      Outcome r = RunBurglar(args);
      const std::string shown = ::testing::PrintToString(args);
      EXPECT_EQ(r.status, 2) << shown << "\n" << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "\n" << r.err;
      // One newline in the whole error text means one message on one line, with no usage text
      // after it.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << "\n" << r.err;
      // Searching backwards from position 0 can match only at the start, so this is a starts-with
      // test.
      EXPECT_EQ(r.err.rfind("burglar: ", 0), 0u) << r.err;
      // Bad input must be found before any save is opened, because opening one could create the
      // file or its folder.
      EXPECT_FALSE(fs::exists(save)) << shown;
      EXPECT_FALSE(fs::exists(dir / "data")) << shown;
    }
  }
}

TEST(CommandLine, HelpAndVersionExitWithZero) {
  Outcome help = RunBurglar({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"simulate", "check-content", "--version"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  Outcome simulateHelp = RunBurglar({"simulate", "--help"});
  EXPECT_EQ(simulateHelp.status, 0);
  for (const char* word : {"--scene", "--input", "--autoplay", "--seed", "--seconds", "--save",
                           "--trace", "--content"}) {
    EXPECT_NE(simulateHelp.out.find(word), std::string::npos) << word;
  }
  Outcome version = RunBurglar({"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output is compared, so nothing but the version and one newline may be printed.
  EXPECT_EQ(version.out, VersionText() + "\n");
}

TEST(BurglarBinary, ReportsUsageAndErrorsThroughItsExitStatus) {
  test::TempDir dir;
  // The child process gets its data folder through this map, so this test needs no ScopedDataHome.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (dir / "data").string()}};
  test::ProcessResult version = test::RunProcess(BURGLAR_BINARY, {"--version"}, env);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, VersionText() + "\n");

  test::ProcessResult bad = test::RunProcess(BURGLAR_BINARY, {"simulate", "--scene", "9"}, env);
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("9"), std::string::npos) << bad.err;
  // Errors belong on the error stream alone, so that a caller reading the normal output gets
  // nothing from a failed run.
  EXPECT_TRUE(bad.out.empty());
  EXPECT_FALSE(fs::exists(dir / "data"));
}

}  // namespace
}  // namespace burglar
