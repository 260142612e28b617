/*
 * Turns session data and input events into JSON lines and appends them to one stream. Open
 * truncates the file, Begin must write its line before any event is recorded, and End sets a flag
 * that silences later events. RecordingSink feeds the recorder while passing input on to the next
 * sink.
 */
#include "app/record/session_recorder.h"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace burglar {

std::unique_ptr<SessionRecorder> SessionRecorder::Open(const std::filesystem::path& file,
                                                       std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    error = fmt::format("cannot write recording {}: it is a folder", file.string());
    return nullptr;
  }
  std::unique_ptr<SessionRecorder> r(new SessionRecorder());
  r->file_ = file;
  r->out_.open(file, std::ios::binary | std::ios::trunc);
  if (!r->out_) {
    error = fmt::format("cannot write recording {}: {}", file.string(), std::strerror(errno));
    return nullptr;
  }
  return r;
}

void SessionRecorder::Begin(const SessionStart& start) {
  Write(SessionStartLine(start));
}

SessionRecorder::~SessionRecorder() = default;

std::string InputEventLine(const InputEvent& event) {
  // Times and positions are written with every digit they need to read back the same number.
  nlohmann::ordered_json line;
  line["t"] = event.t;
  switch (event.op) {
    case InputEvent::Op::Click:
      line["op"] = "click";
      line["target"] = event.target;
      // By default dump throws on text that is not UTF-8; a target name with such bytes is written
      // with replacement characters instead. The other operations carry only numbers and fixed
      // words.
      return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    case InputEvent::Op::Down:
      line["op"] = "down";
      break;
    case InputEvent::Op::Move:
      line["op"] = "move";
      break;
    case InputEvent::Op::Up:
      line["op"] = "up";
      break;
  }
  line["x"] = event.position.x;
  line["y"] = event.position.y;
  line["id"] = event.id;
  return line.dump();
}

void SessionRecorder::Record(const InputEvent& event) {
  if (!ended_) Write(InputEventLine(event));
}

void SessionRecorder::End(double t) {
  if (ended_) return;
  nlohmann::ordered_json line;
  line["t"] = t;
  line["op"] = "end";
  Write(line.dump());
  ended_ = true;
}

// A stream's failure state persists, so one check at the end covers every earlier write.
bool SessionRecorder::ok() const {
  return static_cast<bool>(out_);
}

void SessionRecorder::Write(const std::string& line) {
  out_ << line << '\n';
  out_.flush();
}

void RecordingSink::Deliver(const InputEvent& event) {
  // Only the copy gets the frame time; the next sink receives the event unchanged. Recording comes
  // first, so the line is already flushed if handling the event ends the program.
  InputEvent timed = event;
  timed.t = frameTime_();
  recorder_.Record(timed);
  next_.Deliver(event);
}

}  // namespace burglar
