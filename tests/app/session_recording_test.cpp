// Recorded sessions as input scripts: what a recording writes reads back the same, a damaged or
// missing session line is refused where it is, and a recording runs headless from the scene,
// seed and save values it names without touching any other save.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/cli.h"
#include "app/input_script.h"
#include "app/record/session_recorder.h"
#include "app/record/session_start.h"
#include "app/simulate.h"
#include "app/window_main.h"
#include "engine/storage/sqlite_settings.h"
#include "tests/support/temp_dir.h"

namespace burglar {
namespace {

namespace fs = std::filesystem;

// Scene 0 is the launch scene, while the save names level 3. A run from this line must therefore
// pass through launch and go on to level 3, which the last test looks for. The newline is left
// out, so each use adds its own.
const std::string kSession = R"({"session":{"scene":0,"seed":5,"save":{"level":3,"vibro":1}}})";

// The values are picked to break a careless writer. The seed is the largest 64-bit number, which
// neither a signed integer nor a double holds exactly; the level is the smallest 32-bit integer,
// spelled as a subtraction so that no literal goes beyond int; the name needs its quotes and
// newline escaped.
TEST(SessionRecording, WhatIsRecordedReadsBackTheSame) {
  test::TempDir dir;
  SessionStart start;
  start.scene = 4;
  start.seed = 18446744073709551615u;
  start.save = {{"level", int32_t{-2147483647 - 1}}, {"name", std::string("a \"quoted\"\nline")}};
  std::vector<InputEvent> events(3);
  events[0] = {0.016666667535901070, InputEvent::Op::Down, {540.0f, 300.0f}, 0, ""};
  // 0.1 + 0.2 is 0.30000000000000004 as a double, so it takes 17 significant digits to read back
  // as the same number; printing fewer would give 0.3.
  events[1] = {0.1 + 0.2, InputEvent::Op::Move, {1.0f / 3.0f, 1919.999f}, 8, ""};
  events[2] = {7.25, InputEvent::Op::Click, {}, 0, "Canvas/Play"};
  {
    std::string error;
    // The recorder lives only in this block, so it is destroyed before the file is read back
    // below.
    auto recorder = SessionRecorder::Open(dir / "session.jsonl", error);
    ASSERT_TRUE(recorder) << error;
    recorder->Begin(start);
    for (const InputEvent& e : events) recorder->Record(e);
    recorder->End(9.5);
    recorder->Record(events[0]);  // after the end: not written
    EXPECT_TRUE(recorder->ok());
  }
  const InputScript script = LoadInputScript(dir / "session.jsonl");
  // This also backs up the check on the late Record call: the reader refuses any line after the
  // end line, so an event written there would make the whole script fail.
  ASSERT_FALSE(script.error) << script.error->ToString();
  ASSERT_TRUE(script.session);
  EXPECT_EQ(script.session->scene, 4);
  EXPECT_EQ(script.session->seed, start.seed);
  EXPECT_EQ(script.session->save, start.save);
  ASSERT_EQ(script.events.size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    // Equality is exact on purpose. An event goes to the first frame whose time has reached it, so
    // a time that is off in its last digit could move the event to another frame on replay.
    EXPECT_EQ(script.events[i].t, events[i].t) << i;  // every digit kept
    EXPECT_EQ(script.events[i].op, events[i].op) << i;
    EXPECT_EQ(script.events[i].position, events[i].position) << i;
    EXPECT_EQ(script.events[i].id, events[i].id) << i;
    EXPECT_EQ(script.events[i].target, events[i].target) << i;
  }
  EXPECT_EQ(script.end, 9.5);
}

TEST(SessionRecording, DamagedOrMissingSessionLineIsRefusedAtItsLine) {
  const std::string event = R"({"t": 1, "op": "down", "x": 1, "y": 2})";
  const std::string end = R"({"t": 2, "op": "end"})";
  // Wraps the given fields as a whole session line, so a case can leave out or spoil one field and
  // keep the others valid.
  auto session = [](const std::string& fields) { return "{\"session\": {" + fields + "}}"; };
  const std::string seedSave = R"("seed": 1, "save": {})";
  const struct {
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {event + "\n" + end, 1, "must begin with its session line"},
      {end, 1, "must begin with its session line"},
      {event + "\n" + kSession + "\n" + end, 2, "must be the first line"},
      {"\n" + kSession, 2, "must be the first line"},
      {R"({"session": 3})", 1, "\"session\" must be an object"},
      {R"({"session": {"scene": 0, "seed": 1, "save": {}}, "t": 0})", 1, "nothing but"},
      {session(seedSave), 1, "no \"scene\""},
      {session(R"("scene": 7, )" + seedSave), 1, "scene number from 0 to 6"},
      {session(R"("scene": "1", )" + seedSave), 1, "scene number"},
      {session(R"("scene": 1, "save": {})"), 1, "no \"seed\""},
      {session(R"("scene": 1, "seed": -1, "save": {})"), 1, "\"seed\" must be a whole number"},
      {session(R"("scene": 1, "seed": 1.5, "save": {})"), 1, "\"seed\" must be a whole number"},
      {session(R"("scene": 1, "seed": 1)"), 1, "no \"save\""},
      {session(R"("scene": 1, "seed": 1, "save": [])"), 1, "\"save\" must be an object"},
      {session(R"("scene": 1, "seed": 1, "save": {"level": 1.5})"), 1, "\"level\" must be a"},
      {session(R"("scene": 1, "seed": 1, "save": {"level": 2147483648})"), 1, "32-bit"},
      {session(R"("scene": 1, "seed": 1, "save": {"level": null})"), 1, "32-bit"},
      {session(R"("scene": 1, "seed": 1, "save": {"": 1})"), 1, "empty key"},
      {session(R"("scene": 1, "seed": 1, "save": {}, "path": "/x")"), 1, "unknown session field"},
      {kSession + "\n" + end + "\n" + event, 3, "nothing may follow"},
      {kSession + "\n" + R"({"t": 2, "op": "end", "x": 1})", 2, "\"t\" and \"op\" only"},
      {kSession + "\n" + R"({"op": "end"})", 2, "\"t\" and \"op\" only"},
      {kSession + "\n" + R"({"t": -2, "op": "end"})", 2, "0 or more"},
      {kSession + "\n" + event + "\n" + R"({"t": 0.5, "op": "end"})", 3, "before the previous"},
  };
  for (const auto& c : cases) {
    const InputScript script = ParseInputScript(c.text, "rec.jsonl");
    ASSERT_TRUE(script.error) << c.text;
    // A refused script hands out no session, even where the session line itself was good and the
    // fault came later, as in the cases that start with kSession.
    EXPECT_FALSE(script.session) << c.text;
    // rfind from position 0 can match only at the start, so this is a prefix test: the text must
    // begin with, for example, "rec.jsonl:2: ".
    EXPECT_EQ(script.error->ToString().rfind("rec.jsonl:" + std::to_string(c.line) + ": ", 0), 0u)
        << script.error->ToString() << " / " << c.text;
    EXPECT_NE(script.error->message.find(c.message), std::string::npos)
        << script.error->ToString() << " / " << c.text;
  }
  // A session line alone, or scripts without one, are fine.
  EXPECT_FALSE(ParseInputScript(kSession, "rec.jsonl").error);
  // Scripts without a session stay valid as long as they have no end line, and they report that
  // they have none.
  EXPECT_FALSE(ParseInputScript(event + "\n" + event, "plain.jsonl").session);
}

struct Outcome {
  int status;
  std::string err;
};

// Runs the program's command line inside the test process. The content folder goes after the
// case's own arguments, and normal output is dropped, because the cases look only at the status
// and the error text.
Outcome Burglar(std::vector<std::string> args) {
  std::ostringstream out, err;
  args.insert(args.end(), {"--content", BURGLAR_CONTENT_DIR});
  return {RunCommandLine(args, out, err), err.str()};
}

// A recording fixes its own scene, seed and save. The cases pass seed 5 and scene 0, the very
// values in kSession, and are still refused: giving the option at all is the error, not giving a
// different value.
TEST(SessionRecording, SimulateRefusesWhatWouldNotReproduceTheSession) {
  test::TempDir dir;
  std::ofstream(dir / "rec.jsonl") << kSession << "\n{\"t\": 1, \"op\": \"end\"}\n";
  std::ofstream(dir / "damaged.jsonl") << R"({"session": {"scene": 0, "seed": 5}})"
                                       << "\n";
  // Despite the valid event, this one is refused for its end line, which calls for a session line
  // at the top.
  std::ofstream(dir / "headless.jsonl") << R"({"t": 1, "op": "down", "x": 1, "y": 2})"
                                        << "\n{\"t\": 1, \"op\": \"end\"}\n";
  // Plain text and not a database, so any attempt to open it as a save and write to it would show
  // in the comparison at the end.
  std::ofstream(dir / "existing.db") << "not to be touched";
  const std::string rec = (dir / "rec.jsonl").string();
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"simulate", "--input", (dir / "damaged.jsonl").string()}, "damaged.jsonl:1: "},
      {{"simulate", "--input", (dir / "headless.jsonl").string()}, "headless.jsonl:1: "},
      {{"simulate", "--input", rec, "--seed", "5"}, "--seed cannot be given with the recording"},
      {{"simulate", "--input", rec, "--scene", "0"}, "--scene cannot be given"},
      {{"simulate", "--input", rec, "--save", (dir / "existing.db").string()},
       "existing.db exists"},
      {{"play", "--seed", "-3"}, "is not a whole number"},
      {{"play", "--scene", "9"}, "is not in range 0 to 6"},
      {{"play", "--record", ""}, "--record needs a file name"},
      {{"play", "--replay", ""}, "--replay needs a file name"},
  };
  for (const auto& c : cases) {
    const Outcome r = Burglar(c.args);
    // Status 2 means the request was refused; a run that starts and then cannot load its scene
    // ends with 1.
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::ReadFile(dir / "existing.db"), "not to be touched");
}

// The window's checks come before any window, file or save is opened.
TEST(SessionRecording, PlayRefusesABadReplayOrOutputFileBeforeOpeningAnything) {
  test::TempDir dir;
  std::ofstream(dir / "damaged.jsonl") << R"({"session": {"scene": 9, "seed": 5, "save": {}}})"
                                       << "\n";
  std::ofstream(dir / "rec.jsonl") << kSession << "\n";
  const fs::path rec = dir / "rec.jsonl";
  // The player's save, were anything to reach it, would be in the test's folder.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may make the pointer from getenv invalid. Afterwards the pointer
  // itself serves only to tell an unset variable from an empty one, so that the right state is put
  // back.
  const std::string oldDataHome = dataHome ? dataHome : "";
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  // Makes fresh options for each case, so that a setting from one case cannot cause the refusal
  // expected in the next.
  auto options = [&] {
    WindowOptions o;
    o.contentDir = BURGLAR_CONTENT_DIR;
    return o;
  };
  struct Case {
    std::function<void(WindowOptions&)> set;
    std::string says;
  };
  const Case cases[] = {
      {[&](WindowOptions& o) { o.replay = dir / "damaged.jsonl"; }, "damaged.jsonl:1: "},
      {[&](WindowOptions& o) { o.replay = dir / "none.jsonl"; }, "no such input script"},
      {[&](WindowOptions& o) { o.replay = rec, o.seed = 3; }, "--seed cannot be given"},
      {[&](WindowOptions& o) { o.replay = rec, o.sceneGiven = true; }, "--scene cannot be given"},
      {[&](WindowOptions& o) { o.replay = rec, o.save = dir / "player.db"; },
       "--save cannot be given with --replay"},
      {[&](WindowOptions& o) { o.trace = o.save = dir / "player.db"; }, "is the save file"},
      {[&](WindowOptions& o) { o.record = dir.path(); }, "it is a folder"},
      {[&](WindowOptions& o) { o.record = o.trace = dir / "out.jsonl"; }, "are the same file"},
      {[&](WindowOptions& o) { o.replay = o.record = rec; }, "is the input script"},
      {[&](WindowOptions& o) { o.contentDir = dir / "no-content"; }, "content folder"},
  };
  for (const Case& c : cases) {
    WindowOptions o = options();
    c.set(o);
    std::ostringstream out, err;
    EXPECT_EQ(RunWindow(o, out, err), 2) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    // The cases name player.db and out.jsonl, and "data" is where XDG_DATA_HOME now points. None
    // of them may exist after a refusal, and looking after each case shows which one made it.
    EXPECT_FALSE(fs::exists(dir / "player.db")) << c.says;
    EXPECT_FALSE(fs::exists(dir / "out.jsonl")) << c.says;
    EXPECT_FALSE(fs::exists(dir / "data")) << c.says;
  }
  if (dataHome)
    setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  // One case gives this file as both replay and record. Opening it for writing before the check
  // would have emptied it.
  EXPECT_EQ(test::ReadFile(rec), kSession + "\n");
}

// No length is set in the options, so the recording's end at 0.5 s must stop the run. The save
// must be a new file, since an existing one is refused with a recording.
TEST(SessionRecording, SimulateStartsFromTheRecordedSceneSeedAndSave) {
  test::TempDir dir;
  std::ofstream(dir / "rec.jsonl") << kSession << "\n{\"t\": 0.5, \"op\": \"end\"}\n";
  SimulateOptions o;
  o.input = dir / "rec.jsonl";
  o.save = dir / "new.db";  // made for the run, from the recorded values
  o.trace = dir / "trace.jsonl";
  o.contentDir = BURGLAR_CONTENT_DIR;
  o.quiet = true;
  std::ostringstream err;
  ASSERT_EQ(RunSimulate(o, err), 0) << err.str();
  const std::string trace = test::ReadFile(dir / "trace.jsonl");
  // The launch scene goes on to the saved level; the run lasts as long as the session did.
  EXPECT_EQ(trace.rfind(R"({"t":0.0,"frame":0,"kind":"scene","index":0,"name":"launch"})", 0), 0u)
      << trace;
  EXPECT_NE(trace.find(R"("kind":"scene","index":3,"name":"level3")"), std::string::npos) << trace;
  // Takes the last trace record by finding the last line start. Its opening {"t": is five
  // characters long, so the number begins at index 5, and stod stops at the comma after it.
  const std::string last = trace.substr(trace.rfind("{\"t\":"));
  EXPECT_LE(std::stod(last.substr(5)), 0.5 + 1e-6) << last;
  // Opened after the run to see that the recorded values were stored in the new save as integers
  // under their own keys.
  engine::SqliteSettings save(dir / "new.db");
  EXPECT_EQ(save.GetInt("vibro"), 1);
  EXPECT_EQ(save.GetInt("level"), 3);
}

}  // namespace
}  // namespace burglar
