/*
 * Checks that each event given to a trace becomes one line of JSON, stamped with the time and
 * frame of a clock that the tests set by hand. Lines are mostly compared as exact text, so key
 * order and number format count as behaviour. The last tests cover the small logs around the
 * trace, which keep lines, pass them on to another log or write them to the standard streams.
 */
#include "engine/log/trace.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log/game_log.h"
#include "engine/log/trace_game_log.h"
#include "engine/time/time.h"

namespace engine {
namespace {

TEST(Trace, WritesEachKindAsOneJsonLine) {
  Time time;
  time.timeExact = 0.5;
  time.frameCount = 30;
  Trace trace;
  // The trace keeps a pointer, so later changes to the clock show in later lines and the clock
  // must outlive the trace's use of it.
  trace.SetTime(&time);

  trace.Log("Load MainMenu");
  trace.Analytics("metrics", "level_start",
                  AnalyticsParams{{"level", int32_t{1}},
                                  {"level_name", std::string("L1")},
                                  {"ratio", 0.1f},
                                  {"won", true}});
  // The pairs are given as b, then a, and must be written in that order, not sorted.
  trace.Analytics("attribution", "af_level", AttributionParams{{"b", "2"}, {"a", "1"}});
  // An event without parameters still writes an empty `params` object.
  trace.Analytics("social", "fb_start", AnalyticsParams{});
  trace.AnalyticsSend("metrics");
  trace.Sound("chime_bell_positive_ring_02");
  trace.Haptic("Success");
  trace.Scene(1, "level1");
  // The same call takes a number, written bare, and a string, written in quotes.
  trace.Save("level", 1);
  trace.Save("version", "0.1.0");

  // Long lines are split into two adjacent literals that the language joins, so the commas alone
  // mark where an expected line ends.
  const std::vector<std::string> expected = {
      R"({"t":0.5,"frame":30,"kind":"log","text":"Load MainMenu"})",
      R"({"t":0.5,"frame":30,"kind":"analytics","service":"metrics","event":"level_start",)"
      R"("params":{"level":1,"level_name":"L1","ratio":0.1,"won":true}})",
      R"({"t":0.5,"frame":30,"kind":"analytics","service":"attribution","event":"af_level",)"
      R"("params":{"b":"2","a":"1"}})",
      R"({"t":0.5,"frame":30,"kind":"analytics","service":"social","event":"fb_start",)"
      R"("params":{}})",
      R"({"t":0.5,"frame":30,"kind":"analytics","service":"metrics","send":true})",
      R"({"t":0.5,"frame":30,"kind":"sound","clip":"chime_bell_positive_ring_02"})",
      R"({"t":0.5,"frame":30,"kind":"haptic","preset":"Success"})",
      R"({"t":0.5,"frame":30,"kind":"scene","index":1,"name":"level1"})",
      R"({"t":0.5,"frame":30,"kind":"save","key":"level","value":1})",
      R"({"t":0.5,"frame":30,"kind":"save","key":"version","value":"0.1.0"})",
  };
  EXPECT_EQ(trace.lines(), expected);
}

TEST(Trace, RoundsTimeToMicrosecondsAndEscapesText) {
  Time time;
  // 0.0166666... seconds is rounded to six decimals, giving 0.016667.
  time.timeExact = 1.0 / 60.0;
  time.frameCount = 1;
  Trace trace;
  trace.SetTime(&time);
  trace.Log("say \"hi\"\n\tbye");
  // The raw string holds a backslash and a letter for each control character. A real newline here
  // would split the record over two lines.
  EXPECT_EQ(trace.lines().back(),
            R"({"t":0.016667,"frame":1,"kind":"log","text":"say \"hi\"\n\tbye"})");
}

TEST(Trace, FloatParamsReadBackAsTheSameFloat) {
  const float values[] = {0.1f, 2.0f / 3.0f, 1e-7f, 123456.79f, 16777216.0f, -0.3f, 1.0f};
  Trace trace;
  for (float v : values) {
    trace.Analytics("engine", "e", AnalyticsParams{{"v", v}});
    auto parsed = nlohmann::json::parse(trace.lines().back());
    // The parser reads a double, and narrowing it to float must give back the very same value.
    EXPECT_EQ(parsed["params"]["v"].get<float>(), v) << trace.lines().back();
    // Catches floats written with the digits of a double: 0.10000000149011612 takes 19 characters,
    // while 0.1 takes three.
    EXPECT_LE(parsed["params"]["v"].dump().size(), 14u) << "shortest float text expected";
  }
}

TEST(Trace, SameEventsGiveIdenticalLinesAndReachTheSink) {
  // Builds a new clock and trace per call, so two recordings share no state. The lines are
  // returned by copy, as the trace ends with the call.
  auto record = [](std::vector<std::string>& sunk) {
    Time time;
    Trace trace([&sunk](const std::string& line) { sunk.push_back(line); });
    trace.SetTime(&time);
    for (int i = 0; i < 5; ++i) {
      time.frameCount = i;
      time.timeExact = i * 0.02;
      trace.Analytics("metrics", "tick",
                      AnalyticsParams{{"i", int32_t{i}}, {"f", static_cast<float>(i) * 0.1f}});
    }
    return trace.lines();
  };
  std::vector<std::string> sunkA, sunkB;
  auto a = record(sunkA);
  auto b = record(sunkB);
  EXPECT_EQ(a, b);
  // The sink gets the same lines in the same order as the trace keeps.
  EXPECT_EQ(a, sunkA);
}

TEST(Trace, WithoutAClockTimeAndFrameAreZero) {
  Trace trace;
  trace.Haptic("Selection");
  EXPECT_EQ(trace.lines().back(), R"({"t":0.0,"frame":0,"kind":"haptic","preset":"Selection"})");
}

TEST(GameLogs, RecordingLogKeepsLinesAndForwardsToTheTrace) {
  Trace trace;
  // The chain is built from its far end, because each log refers to the one before: recording log,
  // then trace log, then trace.
  TraceGameLog traced(trace);
  RecordingGameLog log(&traced);
  log.Write("Load MainMenu");
  log.Write("Analytics - Level Start");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Load MainMenu", "Analytics - Level Start"}));
  ASSERT_EQ(trace.lines().size(), 2u);
  EXPECT_NE(trace.lines()[1].find(R"("text":"Analytics - Level Start")"), std::string::npos);
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
}

TEST(GameLogs, StdoutAndStderrWriteOneLineEach) {
  testing::internal::CaptureStdout();
  StdoutGameLog().Write("Load MainMenu");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Load MainMenu\n");

  testing::internal::CaptureStderr();
  StderrDiagnostics loud;
  loud.Info("navmesh built in 3 ms");
  loud.Warn("no camera");
  // With `true`, information is dropped and warnings still get through.
  StderrDiagnostics quiet(true);
  quiet.Info("dropped");
  quiet.Warn("kept");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[engine] navmesh built in 3 ms\n[engine] warning: no camera\n"
            "[engine] warning: kept\n");
}

}  // namespace
}  // namespace engine
