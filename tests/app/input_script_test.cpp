/*
 * Feeds input scripts, one JSON object per line, to the parser and the file loader and checks the
 * events or the error that comes back. A script either yields its events or an error with file,
 * line and message. Broken texts are kept in tables, and the limits are tried on text and on files
 * alike, because both ways in must report the same line.
 */
#include "app/input_script.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace burglar {
namespace {

// Besides the ops, the text holds a blank line, a CRLF ending, two events at the same time and a
// last line without a newline; all of these are accepted.
TEST(InputScript, ReadsEveryOp) {
  InputScript script = ParseInputScript(
      "{\"t\": 0, \"op\": \"down\", \"x\": 540, \"y\": 300}\n"
      "\n"
      "{\"t\": 0.5, \"op\": \"move\", \"x\": 560.5, \"y\": 420, \"id\": 1}\r\n"
      "{\"t\": 0.5, \"op\": \"up\", \"x\": 560, \"y\": 420, \"id\": 1}\n"
      "{\"t\": 2, \"op\": \"click\", \"target\": \"Canvas/Play\"}",
      "walk.jsonl");
  ASSERT_FALSE(script.error) << script.error->ToString();
  ASSERT_EQ(script.events.size(), 4u);
  EXPECT_EQ(script.events[0].op, InputEvent::Op::Down);
  // The first line gives no id, so the default of 0 applies.
  EXPECT_EQ(script.events[0].id, 0);
  EXPECT_EQ(script.events[0].position, glm::vec2(540, 300));
  EXPECT_EQ(script.events[1].op, InputEvent::Op::Move);
  EXPECT_EQ(script.events[1].id, 1);
  EXPECT_FLOAT_EQ(script.events[1].position.x, 560.5f);
  EXPECT_EQ(script.events[2].op, InputEvent::Op::Up);
  EXPECT_EQ(script.events[3].op, InputEvent::Op::Click);
  EXPECT_EQ(script.events[3].target, "Canvas/Play");
  EXPECT_DOUBLE_EQ(script.events[3].t, 2.0);
}

TEST(InputScript, EmptyScriptHasNoEvents) {
  InputScript script = ParseInputScript("\n  \n", "empty.jsonl");
  EXPECT_FALSE(script.error);
  EXPECT_TRUE(script.events.empty());
}

// Most cases break one rule on one line. The NUL case gives its length, 44, because a string made
// from the bare literal would end at the NUL: 36 bytes of JSON, the NUL itself and 7 bytes after
// it.
TEST(InputScript, ReportsFileLineAndWhatIsWrong) {
  // A valid line put in front moves the fault down, which shows that the reported line is counted
  // and not fixed at 1.
  const std::string good = "{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 2}\n";
  const struct {
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"{\"t\": 1, \"op\": \"down\", \"x\": 1", 1, "not valid JSON"},
      {"[1, 2]", 1, "expected a JSON object"},
      {good + "{\"op\": \"up\", \"x\": 1, \"y\": 2}", 2, "missing \"t\""},
      {"{\"t\": \"soon\", \"op\": \"up\", \"x\": 1, \"y\": 2}", 1, "\"t\" must be a number"},
      {"{\"t\": -1, \"op\": \"up\", \"x\": 1, \"y\": 2}", 1, "\"t\" must be 0 or more"},
      {good + good + "{\"t\": 0.5, \"op\": \"up\", \"x\": 1, \"y\": 2}", 3,
       "time 0.5 is before the previous line's 1"},
      {"{\"t\": 1, \"x\": 1, \"y\": 2}", 1, "missing \"op\""},
      {"{\"t\": 1, \"op\": \"tap\", \"x\": 1, \"y\": 2}", 1, "unknown op \"tap\""},
      {"{\"t\": 1, \"op\": \"down\", \"y\": 2}", 1, "\"down\" needs \"x\""},
      {"{\"t\": 1, \"op\": \"move\", \"x\": \"left\", \"y\": 2}", 1, "\"x\" must be a number"},
      {"{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 2, \"id\": 1.5}", 1, "\"id\" must be"},
      {"{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 2, \"id\": -1}", 1, "\"id\" must be"},
      {"{\"t\": 1, \"op\": \"click\"}", 1, "\"click\" needs a \"target\""},
      {"{\"t\": 1, \"op\": \"click\", \"target\": \"\"}", 1, "non-empty object name"},
      {"{\"t\": 1, \"op\": \"click\", \"target\": \"A\", \"x\": 3}", 1, "takes no \"x\""},
      {"{\"t\": 1, \"op\": \"down\", \"x\": 1, \"y\": 2, \"z\": 3}", 1, "unknown field \"z\""},
      // The JSON reader stops at a NUL byte; what follows it is not ignored here.
      {good + std::string("{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2}\0garbage", 44), 2,
       "a NUL byte"},
      {good + std::string(kMaxInputLineBytes + 1, ' ') + "\n" + good, 2, "line longer than"},
  };
  for (const auto& c : cases) {
    InputScript script = ParseInputScript(c.text, "bad.jsonl");
    ASSERT_TRUE(script.error) << c.text;
    // Good lines before the fault are dropped too: a failed script never runs in part.
    EXPECT_TRUE(script.events.empty());
    EXPECT_EQ(script.error->line, c.line) << c.text;
    EXPECT_NE(script.error->message.find(c.message), std::string::npos)
        << script.error->message << " / " << c.text;
    // The text must begin with file and line, such as "bad.jsonl:2: ".
    EXPECT_EQ(script.error->ToString().rfind("bad.jsonl:" + std::to_string(c.line) + ": ", 0), 0u);
  }
}

// A script is read no further than its limits: the line at which one is passed is reported,
// from text and from a file alike (a file with no end among them).
TEST(InputScript, LimitsOnLineLengthAndEventCountStopTheReading) {
  const std::string event = "{\"t\": 1, \"op\": \"up\", \"x\": 1, \"y\": 2}";
  // Lines may be as long as the event text itself and the script may hold three events, so one
  // byte or one event more goes over.
  const InputScriptLimits small{event.size(), 3};
  test::TempDir dir;
  const struct {
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {event + "\n" + event + "\n" + event + "\n", 0, ""},
      {event + "\n\n" + event + "\n" + event + "\n" + event + "\n", 5, "more than 3 events"},
      {event + "\n" + event + " \n", 2, "line longer than " + std::to_string(event.size())},
      {std::string(100000, 'x'), 1, "line longer than"},
  };
  for (const auto& c : cases) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before it is loaded; opening it again for the next case empties the file first.
    std::ofstream(dir / "script.jsonl", std::ios::binary) << c.text;
    for (const InputScript& script : {ParseInputScript(c.text, "script.jsonl", small),
                                      LoadInputScript(dir / "script.jsonl", small)}) {
      if (c.line == 0) {
        EXPECT_FALSE(script.error) << script.error->ToString();
        EXPECT_EQ(script.events.size(), 3u);
        continue;
      }
      ASSERT_TRUE(script.error) << c.text.substr(0, 100);
      EXPECT_EQ(script.error->line, c.line) << script.error->ToString();
      EXPECT_NE(script.error->message.find(c.message), std::string::npos)
          << script.error->ToString();
    }
  }
  // This device gives NUL bytes without end and never a newline, so the load returns only if the
  // length limit is applied while reading, not after the whole file is in memory.
  const InputScript endless = LoadInputScript("/dev/zero");
  ASSERT_TRUE(endless.error);
  EXPECT_EQ(endless.error->ToString(),
            "/dev/zero:1: line longer than " + std::to_string(kMaxInputLineBytes) + " bytes");
}

TEST(InputScript, FileProblemsNameTheFile) {
  test::TempDir dir;
  InputScript missing = LoadInputScript(dir / "none.jsonl");
  ASSERT_TRUE(missing.error);
  // A file that cannot be opened has no line to blame, so the message follows the path directly.
  EXPECT_EQ(missing.error->ToString(), (dir / "none.jsonl").string() + ": no such input script");
  InputScript folder = LoadInputScript(dir.path());
  ASSERT_TRUE(folder.error);
  std::ofstream(dir / "ok.jsonl") << "{\"t\": 0, \"op\": \"click\", \"target\": \"Play\"}\n";
  InputScript ok = LoadInputScript(dir / "ok.jsonl");
  EXPECT_FALSE(ok.error);
  EXPECT_EQ(ok.events.size(), 1u);
}

}  // namespace
}  // namespace burglar
