#include "app/input_script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace burglar {

namespace {

using Json = nlohmann::json;

// A name from the script as a quoted JSON string, so a message stays on one line and carries no
// control characters from the file; a long name is cut short.
std::string Quoted(const std::string& name) {
  constexpr size_t kShown = 60;
  if (name.size() <= kShown) return Json(name).dump();
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
  return Json(name.substr(0, cut)).dump() + "...";
}

// Reads one line's object into `event`; returns what is wrong, or "".
std::string ReadEvent(const Json& line, InputEvent& event) {
  if (!line.is_object()) return "expected a JSON object";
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

InputScript ParseInputScript(std::string_view text, const std::string& file) {
  InputScript script;
  auto fail = [&](int line, std::string message) {
    script.events.clear();
    script.error = InputScriptError{file, line, std::move(message)};
    return script;
  };
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;

    Json parsed = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return fail(number, "not valid JSON");
    InputEvent event;
    if (std::string problem = ReadEvent(parsed, event); !problem.empty()) {
      return fail(number, problem);
    }
    if (!script.events.empty() && event.t < script.events.back().t) {
      return fail(number, fmt::format("time {} is before the previous line's {}", event.t,
                                      script.events.back().t));
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

InputScript LoadInputScript(const std::filesystem::path& file) {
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
  std::stringstream text;
  text << in.rdbuf();
  return ParseInputScript(text.str(), file.string());
}

}  // namespace burglar
