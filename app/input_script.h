#pragma once
// Input scripts for headless runs: one JSON object per line, times in game seconds,
// non-decreasing, positions in screen pixels (origin bottom-left, y up):
//   {"t": 0.5, "op": "down", "x": 540, "y": 300, "id": 0}     ("id" 0 when left out)
//   {"t": 0.6, "op": "move", "x": 560, "y": 420}
//   {"t": 1.0, "op": "up", "x": 560, "y": 420}
//   {"t": 2.0, "op": "click", "target": "PlayButton"}
// A recorded session adds a first line saying where it began and a last one with its end (see
// app/record/session_start.h):
//   {"session": {"scene": 0, "seed": 1234, "save": {"level": 3}}}
//   {"t": 42.5, "op": "end"}
// A script with an end line must begin with a session line, a session line must be the first
// line and nothing may follow the end line.
// Blank lines are skipped. A line is at most kMaxInputLineBytes long and a script holds at most
// kMaxInputEvents events; past either it is refused at that line, before more of it is read.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/record/session_start.h"

namespace burglar {

inline constexpr size_t kMaxInputLineBytes = 64 * 1024;
inline constexpr size_t kMaxInputEvents = 1'000'000;

struct InputScriptLimits {
  size_t lineBytes = kMaxInputLineBytes;
  size_t events = kMaxInputEvents;
};

struct InputEvent {
  enum class Op { Down, Move, Up, Click };
  double t = 0.0;  // [Units: s] game time at which it happens
  Op op = Op::Down;
  glm::vec2 position{0.0f};  // [Units: px] pointer ops
  int id = 0;                // pointer ops
  std::string target;        // click: name or path of the object to click
};

struct InputScriptError {
  std::string file;
  int line = 0;  // 1-based; 0 when the problem is with the file itself
  std::string message;
  std::string ToString() const;  // "file:line: message"
};

struct InputScript {
  std::vector<InputEvent> events;
  std::optional<InputScriptError> error;  // set when the script cannot be used
  std::optional<SessionStart> session;    // a recording's first line
  std::optional<double> end;              // [Units: s] a recording's end, when it has one
};

// Parses script text; `file` names it in errors.
InputScript ParseInputScript(std::string_view text, const std::string& file,
                             const InputScriptLimits& limits = {});
// Reads and parses a script file line by line (a file with no end, such as /dev/zero, is
// refused at its first line that is too long).
InputScript LoadInputScript(const std::filesystem::path& file,
                            const InputScriptLimits& limits = {});

}  // namespace burglar
