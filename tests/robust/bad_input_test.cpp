// Bad command lines and input scripts: one message on standard error, exit status 2, and a
// save that was there before is left byte for byte as it was.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cli.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(BURGLAR_TEST_DATA_DIR) + "/app/content";

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // The map is keyed by path and holds whole contents, so comparing two snapshots catches a file
  // that was added, removed or changed, including a journal left beside the save.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) out[entry.path().string()] = test::ReadFile(entry.path());
  return out;
}

class BadInput : public ::testing::Test {
 protected:
  // Leaves one closed save in its own folder and the scripts one level up, so that a snapshot of
  // saveDir holds the save alone.
  void SetUp() override {
    fs::create_directories(saveDir);
    {
      // The inner block ends the store's life, which closes the database before the snapshot is
      // taken below.
      engine::SqliteSettings store(save);
      store.SetInt("level", 4);
      store.SetString("version", "0.1.0");
    }
    // The length is given because the text holds NUL bytes; without it the string would end at the
    // first one and be empty.
    Write("garbage.bin", std::string("\x00\xff\xfe{\x01\"t\"\x00:", 10) + "\n\x80\x81\n");
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and no continuation byte, so the line
    // is JSON in shape but not valid UTF-8.
    Write("invalid_utf8.jsonl", "{\"t\": 1, \"op\": \"click\", \"target\": \"Pl\xc3\x28y\"}\n");
    Write("nul_inside.jsonl",
          std::string("{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2}\0\n", 39));
    // A parser that recurses once per bracket would need 200000 nested calls here and could run
    // out of stack.
    Write("deep.jsonl", std::string(200000, '[') + "\n");
    Write("array.jsonl", "[{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2}]\n");
    // The key decodes to text with a line feed and an escape character. A message that quoted it
    // raw would break the one-line and control-character checks.
    Write("escapes.jsonl",
          "{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2, \"a\\nb\\u001b[2J\": 0}\n");
    Write("bad_op.jsonl", "{\"t\": 1, \"op\": \"up\\nnext line\", \"x\": 1, \"y\": 2}\n");
    // The message must stay under 250 bytes, so a 100000-character key cannot be quoted whole.
    Write("long_field.jsonl", "{\"t\": 1, \"" + std::string(100000, 'k') + "\u00e9\": 0}\n");
    // 1e999 is past the largest double, about 1.8e308.
    Write("huge_number.jsonl", "{\"t\": 1e999, \"op\": \"up\", \"x\": 1, \"y\": 2}\n");
    // 5e135 fits a double but not a float, whose largest value is about 3.4e38, so a check on the
    // parsed double alone would let it through.
    Write("beyond_float.jsonl", "{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 5e135}\n");
    // 1e30 is a finite double that no 64-bit integer can hold.
    Write("huge_id.jsonl", "{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2, \"id\": 1e30}\n");
    // 36 bytes of valid JSON, a NUL, "garbage" and a line feed make the 45. A reader that stopped
    // at the NUL would see a good line and accept it.
    Write("nul_then_garbage.jsonl",
          std::string("{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2}\0garbage\n", 45));
    Write("script.jsonl", "{\"t\": 1, \"op\": \"click\", \"target\": \"PlayButton\"}\n");
    Write("long_line.jsonl", "{\"t\": 1, \"op\": \"click\", \"target\": \"" +
                                 std::string(1 << 20, 'A') + "\", \"x\": 0}\n");
    // Taken last, as the state that the tests compare with after their runs.
    before = Snapshot(saveDir);
    ASSERT_EQ(before.size(), 1u) << "the save is one closed file";
  }

  // Binary mode and an explicit size keep NUL bytes and line ends just as given.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string In(const std::string& name) const { return (dir / name).string(); }

  // Declared first because the initializers of saveDir and save use it; members are initialized in
  // this order.
  test::TempDir dir;
  fs::path saveDir = dir / "saves";
  fs::path save = saveDir / "settings.db";
  std::map<std::string, std::string> before;
};

// The entries name no save, and the test appends one. It also appends --content where that is
// absent, so the bare "--scene" entry ends up followed by "--content" instead of by the end of the
// line.
const std::vector<std::vector<std::string>>& BadArguments() {
  static const std::vector<std::vector<std::string>> cases = {
      {"simulate", "--scene", "7"},
      {"simulate", "--scene", "-3"},
      {"simulate", "--scene", "99999999999"},
      {"simulate", "--scene", "1.5"},
      {"simulate", "--scene"},
      {"simulate", "--seconds", "nan"},
      {"simulate", "--seconds", "-inf"},
      {"simulate", "--seconds", "inf"},
      {"simulate", "--seconds", "1e400"},
      {"simulate", "--seconds", "abc"},
      {"simulate", "--seconds", "1e-300"},   // less than a frame
      {"simulate", "--seconds", "1.6e17"},   // more frames than could be counted
      {"simulate", "--seconds", "1000001"},  // more than the longest run
      {"simulate", "--seed", "1e3"},
      {"simulate", "--seed", "-1"},
      {"simulate", "--seed", "99999999999999999999999"},
      {"simulate", "--unknown"},
      {"simulate", "--trace", "/no/such/folder/trace.jsonl"},
      {"simulate", "--content", "/no/such/content"},
      {"simulate", "level1"},
  };
  return cases;
}

TEST_F(BadInput, CommandLinesAndScriptsGetOneMessageAndStatusTwo) {
  std::vector<std::vector<std::string>> cases = BadArguments();
  for (const char* script : {"garbage.bin", "invalid_utf8.jsonl", "nul_inside.jsonl", "deep.jsonl",
                             "array.jsonl", "escapes.jsonl", "bad_op.jsonl", "long_field.jsonl",
                             "huge_number.jsonl", "beyond_float.jsonl", "huge_id.jsonl",
                             "long_line.jsonl", "missing.jsonl", "nul_then_garbage.jsonl"}) {
    // missing.jsonl is the one name in this list that SetUp does not write, so it stands for a
    // script that is not there.
    cases.push_back({"simulate", "--input", In(script)});
  }
  // The device yields NUL bytes without end and never a line feed, so a reader waiting for the end
  // of the line or file would not return.
  cases.push_back({"simulate", "--input", "/dev/zero"});
  for (std::vector<std::string> args : cases) {
    // The entry with a bad --content keeps it; adding the good folder as well could hide the error
    // under test.
    if (std::find(args.begin(), args.end(), "--content") == args.end())
      args.insert(args.end(), {"--content", kContent});
    args.insert(args.end(), {"--save", save.string()});
    std::ostringstream out, err;
    const int status = burglar::RunCommandLine(args, out, err);
    const std::string message = err.str();
    // Cut short because some arguments are long and the text is repeated in each failure.
    const std::string shown = ::testing::PrintToString(args).substr(0, 300);
    EXPECT_EQ(status, 2) << shown << "\n" << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << shown << "\n" << message;
    EXPECT_EQ(message.rfind("burglar: ", 0), 0u) << shown << "\n" << message;
    EXPECT_LT(message.size(), 250u) << shown << "\n" << message.substr(0, 400);
    // The last character, the closing line feed, is left out. For an empty message size() - 1
    // wraps to the largest value and substr still returns an empty string. The cast keeps UTF-8
    // bytes from 0x80 up from comparing as negative where char is signed.
    for (char c : message.substr(0, message.size() - 1))
      EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t')
          << shown << ": control character in the message";
    EXPECT_TRUE(out.str().empty()) << shown;
    EXPECT_EQ(Snapshot(saveDir), before) << shown;
  }
}

TEST_F(BadInput, TheProgramItselfExitsWithTwoAndLeavesTheSave) {
  // The default save resolves under this folder, so cases without --save stay off the user's own
  // data. SetUp does not create it, which lets the loop check that a refused run did not either.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (dir / "data").string()}};
  const std::vector<std::vector<std::string>> cases = {
      {"simulate", "--scene", "12", "--save", save.string()},
      {"simulate", "--input", In("garbage.bin"), "--save", save.string()},
      {"simulate", "--trace", (dir / "none" / "t.jsonl").string(), "--save", save.string()},
      {"simulate", "--scene", "12"},  // the default save in the data folder
      // An empty name is not "the default save".
      {"simulate", "--save", ""},
      {"simulate", "--save", "", "--input", In("script.jsonl")},
      {"screenshot", "--scene", "1", "--out", (dir / "x.png").string(), "--save", ""},
      {"simulate", "--trace", "", "--save", save.string()},
      // The trace file would be made over the save or the script: by any spelling.
      {"simulate", "--trace", save.string(), "--save", save.string()},
      {"simulate", "--trace", (saveDir / ".." / "saves" / "settings.db").string(), "--save",
       save.string()},
      {"simulate", "--trace", In("script.jsonl"), "--input", In("script.jsonl"), "--save",
       save.string()},
      {"simulate", "--trace", (dir / "data" / "burglar" / "settings.db").string()},
      // The picture's folder is checked before the run, which would open the save.
      {"screenshot", "--scene", "1", "--out", (dir / "none" / "x.png").string(), "--save",
       save.string()},
      {"screenshot", "--scene", "1", "--out", save.string(), "--save", save.string()},
  };
  // Kept to show that a trace aimed at the script did not truncate it before the refusal.
  const std::string script = test::ReadFile(dir / "script.jsonl");
  for (const auto& args : cases) {
    const test::ProcessResult r = test::RunProcess(BURGLAR_BINARY, args, env);
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << "\n" << r.err;
    EXPECT_TRUE(r.out.empty()) << shown;
    EXPECT_EQ(Snapshot(saveDir), before) << shown;
    EXPECT_FALSE(fs::exists(dir / "data")) << shown;
    EXPECT_EQ(test::ReadFile(dir / "script.jsonl"), script) << shown;
  }
}

// `play` without a display says so at once instead of drawing a window for nobody.
TEST_F(BadInput, PlayWithoutADisplayExitsWithTwo) {
  // The second entry picks an SDL driver that needs no display, so the refusal must not depend on
  // SDL failing to start.
  const std::map<std::string, std::string> noDisplay[] = {
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
      {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"}},
  };
  for (auto env : noDisplay) {
    env["XDG_DATA_HOME"] = (dir / "data").string();
    // Bounded, so that a game that does open its window fails the test instead of hanging it.
    const test::ProcessResult r = test::RunProcess(
        "/usr/bin/timeout", {"30", BURGLAR_BINARY, "play", "--save", save.string()}, env);
    // timeout passes on the status of the program it ran and gives 124 when the time is up, so a 2
    // comes from the game itself.
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Snapshot(saveDir), before);
  }
}

// burglar hands play and screenshot to the window program beside it; without that program it
// says which file it could not start, with status 1, and touches no save.
TEST_F(BadInput, WindowCommandsWithoutTheWindowProgramSayWhichFileIsMissing) {
  // The copy sits in a folder of its own, so no window program lies beside it.
  const fs::path alone = dir / "alone";
  fs::create_directories(alone);
  fs::copy_file(BURGLAR_BINARY, alone / "burglar");
  const std::vector<std::string> commands[] = {
      {"play", "--save", save.string()},
      {"screenshot", "--scene", "1", "--out", (dir / "x.png").string(), "--save", save.string()},
  };
  for (const auto& args : commands) {
    // DISPLAY is set here, so an empty display cannot be what stops the command.
    const test::ProcessResult r =
        test::RunProcess((alone / "burglar").string(), args,
                         {{"DISPLAY", ":99"}, {"XDG_DATA_HOME", (dir / "data").string()}});
    EXPECT_EQ(r.exitCode, 1) << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find((alone / "burglar-window").string()), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    EXPECT_EQ(Snapshot(saveDir), before);
  }
}

}  // namespace
