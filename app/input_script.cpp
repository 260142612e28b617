/*
 * Turns the text of an input script into a list of timed events, or into a single error that names
 * the file and line. Text in memory and files on disk are split into lines by separate loops, but
 * both feed the same ScriptReader, so the same rules apply to both. The reader needs the lines in
 * file order, since it counts them for its messages and compares a new time with the last one
 * kept. It stops at the first bad line and then gives back no events, session or end.
 */
#include "app/input_script.h"

#include <cmath>
#include <fstream>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace burglar {

namespace {

using Json = nlohmann::json;

// A name from the script as a quoted JSON string, so a message stays on one line and carries no
// control characters from the file; a long name is cut short.
std::string Quoted(const std::string& name) {
  // The limit counts bytes. If a two-byte character sits at bytes 59 and 60, byte 60 is a
  // continuation byte, so the cut moves back to 59 and drops the whole character. Splitting it
  // would make dump() throw on invalid UTF-8.
  constexpr size_t kShown = 60;
  if (name.size() <= kShown) return Json(name).dump();
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return Json(name.substr(0, cut)).dump() + "...";
}

// Reads one line's object into `event`; returns what is wrong, or "".
std::string ReadEvent(const Json& line, InputEvent& event) {
  if (!line.is_object()) return "expected a JSON object";
  // Unknown names are refused before anything else is read, so a misspelt key is reported by name
  // and not as a missing field.
  for (const auto& [key, value] : line.items()) {
    if (key != "t" && key != "op" && key != "x" && key != "y" && key != "id" && key != "target") {
      return fmt::format("unknown field {}", Quoted(key));
    }
  }
  if (!line.contains("t")) return "missing \"t\" (seconds)";
  if (!line["t"].is_number()) return "\"t\" must be a number of seconds";
  event.t = line["t"].get<double>();
  if (!std::isfinite(event.t) || event.t < 0) return "\"t\" must be 0 or more";

  if (!line.contains("op")) return "missing \"op\"";
  if (!line["op"].is_string()) return "\"op\" must be a string";
  const std::string op = line["op"].get<std::string>();
  if (op == "click") {
    event.op = InputEvent::Op::Click;
    if (!line.contains("target")) return "\"click\" needs a \"target\" object name";
    if (!line["target"].is_string() || line["target"].get<std::string>().empty()) {
      return "\"target\" must be a non-empty object name";
    }
    // A click finds its place through the target's name, so pointer fields beside it are refused,
    // not silently dropped.
    for (const char* key : {"x", "y", "id"}) {
      if (line.contains(key)) return fmt::format("\"click\" takes no \"{}\"", key);
    }
    event.target = line["target"].get<std::string>();
    return "";
  }
  if (op == "down") {
    event.op = InputEvent::Op::Down;
  } else if (op == "move") {
    event.op = InputEvent::Op::Move;
  } else if (op == "up") {
    event.op = InputEvent::Op::Up;
  } else {
    return fmt::format("unknown op {} (expected down, move, up or click)", Quoted(op));
  }
  if (line.contains("target")) return fmt::format("\"{}\" takes no \"target\"", op);
  for (const char* key : {"x", "y"}) {
    if (!line.contains(key)) return fmt::format("\"{}\" needs \"{}\" (pixels)", op, key);
    // Positions are kept as float: a number beyond its range is refused, not read as infinity.
    if (!line[key].is_number() || !std::isfinite(line[key].get<float>())) {
      return fmt::format("\"{}\" must be a number of pixels", key);
    }
  }
  event.position = {line["x"].get<float>(), line["y"].get<float>()};
  if (line.contains("id")) {
    const Json& id = line["id"];
    // The range is checked on the 64-bit value, before narrowing to int, so a huge number cannot
    // wrap into the allowed range.
    if (!id.is_number_integer() || id.get<int64_t>() < 0 || id.get<int64_t>() > 1000) {
      return "\"id\" must be a pointer number from 0 to 1000";
    }
    event.id = id.get<int>();
  }
  return "";
}

}  // namespace

std::string InputScriptError::ToString() const {
  if (line == 0) return fmt::format("{}: {}", file, message);
  return fmt::format("{}:{}: {}", file, line, message);
}

namespace {

// Reads the lines of one script in order and keeps its events, or the first error.
class ScriptReader {
 public:
  ScriptReader(std::string file, const InputScriptLimits& limits)
      : file_(std::move(file)), limits_(limits) {}

  // False once the script is refused; `tooLong` says the line was cut at the length limit.
  bool Add(std::string_view line, bool tooLong = false) {
    // Blank lines are counted too, so the number in a message matches what an editor shows.
    ++number_;
    if (tooLong || line.size() > limits_.lineBytes)
      return Fail(fmt::format("line longer than {} bytes", limits_.lineBytes));
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return true;
    // The JSON reader takes a NUL byte for the end of its input, so what follows one would
    // never be looked at.
    if (line.find('\0') != std::string_view::npos) return Fail("a NUL byte in the line");
    if (script_.events.size() >= limits_.events)
      return Fail(fmt::format("more than {} events", limits_.events));

    Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return Fail("not valid JSON");
    // Session lines are handled before the check for an end line, so one that comes late is told
    // it must be first, even after the end.
    if (parsed.is_object() && parsed.contains("session")) return Session(parsed);
    if (script_.end) return Fail("nothing may follow the recording's end line");
    if (IsEnd(parsed)) return End(parsed);
    InputEvent event;
    if (std::string problem = ReadEvent(parsed, event); !problem.empty()) return Fail(problem);
    // Equal times pass, so several events may share one moment: 1.0 after 1.0 is kept, 0.9 after
    // 1.0 is refused.
    if (!script_.events.empty() && event.t < script_.events.back().t) {
      return Fail(fmt::format("time {} is before the previous line's {}", event.t,
                              script_.events.back().t));
    }
    script_.events.push_back(std::move(event));
    return true;
  }

  InputScript Take() { return std::move(script_); }

 private:
  // {"session": {...}}: only the first line may say where a recording began.
  bool Session(const Json& parsed) {
    if (number_ != 1) return Fail("a session line must be the first line of the file");
    if (parsed.size() != 1) return Fail("a session line holds nothing but \"session\"");
    SessionStart start;
    if (std::string problem = ReadSessionStart(parsed["session"], start); !problem.empty())
      return Fail(problem);
    script_.session = std::move(start);
    return true;
  }

  static bool IsEnd(const Json& parsed) {
    return parsed.is_object() && parsed.contains("op") && parsed["op"] == "end";
  }

  // {"t": T, "op": "end"}: a recording's last line.
  bool End(const Json& parsed) {
    if (!script_.session) {
      number_ = 1;
      return Fail(
          "a recording must begin with its session line (scene, seed and save) and this one "
          "has none");
    }
    // IsEnd has already found "op", so two members with "t" among them leave no room for a third
    // field.
    if (parsed.size() != 2 || !parsed.contains("t"))
      return Fail("an end line holds \"t\" and \"op\" only");
    if (!parsed["t"].is_number() || !std::isfinite(parsed["t"].get<double>()) ||
        parsed["t"].get<double>() < 0)
      return Fail("\"t\" must be 0 or more seconds");
    const double t = parsed["t"].get<double>();
    if (!script_.events.empty() && t < script_.events.back().t)
      return Fail(
          fmt::format("time {} is before the previous line's {}", t, script_.events.back().t));
    script_.end = t;
    return true;
  }

  // Empties the script before storing the error, so a caller never sees half a script beside it.
  // Returning false lets the checks above end with a plain return Fail(...).
  bool Fail(std::string message) {
    script_.events.clear();
    script_.session.reset();
    script_.end.reset();
    script_.error = InputScriptError{file_, number_, std::move(message)};
    return false;
  }

  std::string file_;
  InputScriptLimits limits_;
  int number_ = 0;
  InputScript script_;
};

}  // namespace

// The loop runs while start <= size, so text ending in a newline yields one last empty line, which
// Add skips as blank. Empty text gives a script with no events and no error.
InputScript ParseInputScript(std::string_view text, const std::string& file,
                             const InputScriptLimits& limits) {
  ScriptReader reader(file, limits);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!reader.Add(text.substr(start, end - start))) break;
    start = end + 1;
  }
  return reader.Take();
}

InputScript LoadInputScript(const std::filesystem::path& file, const InputScriptLimits& limits) {
  auto fail = [&](const char* message) {
    InputScript script;
    script.error = InputScriptError{file.string(), 0, message};
    return script;
  };
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return fail("no such input script");
  if (std::filesystem::is_directory(file, ec)) return fail("is a folder, not an input script");
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  ScriptReader reader(file.string(), limits);
  std::string line;
  for (;;) {
    // One line, read no further than one byte past the limit.
    line.clear();
    bool ended = false, atEnd = false;
    // Stops once the line holds one byte more than the limit. With a limit of 4, "abcd" and its
    // newline are read as a whole line, while "abcde" leaves the loop with neither flag set, which
    // marks it as too long.
    for (std::streambuf* buffer = in.rdbuf(); line.size() <= limits.lineBytes;) {
      // The result stays an int so that the end marker differs from a byte of value 255.
      const int c = buffer->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        atEnd = true;
        break;
      }
      if (c == '\n') {
        ended = true;
        break;
      }
      line.push_back(static_cast<char>(c));
    }
    const bool tooLong = !ended && !atEnd;
    // A last line without a newline is still added before the loop ends.
    if (!reader.Add(line, tooLong) || atEnd) break;
  }
  return reader.Take();
}

}  // namespace burglar
