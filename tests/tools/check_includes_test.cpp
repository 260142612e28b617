// tools/check-includes, run on a copy of the source tree: the tree as it is passes, and each
// planted wrong-way include fails the check with its file, line and reason printed.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSource = BURGLAR_SOURCE_DIR;

// GoogleTest builds a new fixture for each test, so what one test plants never reaches another.
class CheckIncludes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only these folders are copied. The script itself runs from the source tree and is pointed at
    // the copy with --root.
    for (const char* top : {"engine", "game", "app"}) {
      fs::copy(kSource / top, tree_ / top, fs::copy_options::recursive);
    }
  }

  test::ProcessResult Run() {
    return test::RunProcess((kSource / "tools" / "check-includes").string(),
                            {"--root", tree_.path().string(), "--graph", BURGLAR_MODULE_GRAPH});
  }

  // Appends `line` to `file` of the copy; returns the line's number.
  int Plant(const std::string& file, const std::string& line) {
    // Counts the lines before appending: a file of 120 lines gives 121. The file must end in a
    // newline, or the planted text would join its last line.
    int lines = 0;
    {
      std::ifstream in(tree_ / file);
      for (std::string l; std::getline(in, l);) ++lines;
    }
    // The stream closes with the statement, so the line is on disk before the script runs.
    std::ofstream(tree_ / file, std::ios::app) << line << "\n";
    return lines + 1;
  }

  test::TempDir tree_;
};

TEST_F(CheckIncludes, TheTreeAsItIsPasses) {
  test::ProcessResult r = Run();
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
}

struct Planted {
  const char* file;
  const char* line;
  const char* why;  // empty: the include is allowed
};

TEST_F(CheckIncludes, EachWrongIncludeIsPrintedWithItsReason) {
  // The cases with an empty reason guard against false alarms: they plant includes that must still
  // pass.
  const Planted cases[] = {
      {"engine/math/mathf.cpp", "#include \"game/core/global.h\"", "engine code includes game/"},
      {"engine/core/engine.cpp", "#include \"app/cli.h\"", "engine code includes app/"},
      {"game/core/global.cpp", "#include \"app/autoplay.h\"", "game code includes app/"},
      {"game/core/global.cpp", "#include <nlohmann/json.hpp>",
       "game code includes a third-party header other than glm"},
      {"game/core/global.cpp", "#include <glm/gtc/quaternion.hpp>", ""},
      {"game/core/global.cpp", "#include \"engine/physics/internal/shapes.h\"",
       "includes the internals of engine_physics"},
      {"engine/log/trace.cpp", "#include \"engine/platform/analytics.h\"",
       "engine_log does not link engine_platform"},
      {"engine/ui/ui_system.cpp", "#include \"engine/anim/animation_system.h\"",
       "engine_ui does not link engine_anim"},
      {"engine/storage/sqlite_settings.cpp", "#include <nlohmann/json.hpp>",
       "engine_storage does not link nlohmann_json::nlohmann_json"},
      {"engine/ui/canvas.cpp", "#include \"../anim/animation_system.h\"",
       "an include climbs out of its folder with '..'"},
      {"engine/nav/crowd.cpp", "#include \"engine/physics/collider.h\"", ""},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.line);
    // Kept to undo the planting, so each case runs with exactly one added include.
    std::string original = test::ReadFile(tree_ / c.file);
    int number = Plant(c.file, c.line);
    test::ProcessResult r = Run();
    if (*c.why == '\0') {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
      // Compares the whole output, so a second complaint or a different line number fails too. The
      // form is file:121: the include -- the reason.
      EXPECT_EQ(r.out, std::string(c.file) + ":" + std::to_string(number) + ": " + c.line + " -- " +
                           c.why + "\n");
    }
    // Put back even after a failed expectation, since EXPECT does not leave the loop.
    std::ofstream(tree_ / c.file, std::ios::trunc) << original;
  }
}

TEST_F(CheckIncludes, AnUnreadableGraphIsReportedNotPassed) {
  test::ProcessResult r = test::RunProcess(
      (kSource / "tools" / "check-includes").string(),
      {"--root", tree_.path().string(), "--graph", (tree_ / "missing.json").string()});
  // Status 2 keeps a check that could not run apart from 1, a wrong include found, and 0, a pass.
  // The message goes to standard error and must name the graph file.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("missing.json"), std::string::npos) << r.err;
}

}  // namespace
