#pragma once
// Writes a session as it is played into a recording: the session line first, then every input
// event at the game time of the frame it went into, then the end line when the session closes.
// Each line reaches the file as it is made, so a session that ends abruptly still leaves the
// input it had received.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/input_script.h"
#include "app/input_sink.h"
#include "app/record/session_start.h"

namespace burglar {

class SessionRecorder {
 public:
  // Null, with the reason in `error`, when the file cannot be written.
  static std::unique_ptr<SessionRecorder> Open(const std::filesystem::path& file,
                                               std::string& error);
  ~SessionRecorder();

  // The session line; first, once.
  void Begin(const SessionStart& start);
  void Record(const InputEvent& event);
  // The end line, once; what follows is not written.
  void End(double t);
  // False once a write failed.
  bool ok() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  SessionRecorder() = default;
  void Write(const std::string& line);

  std::filesystem::path file_;
  std::ofstream out_;
  bool ended_ = false;
};

// The line an event is written as, in the input script format.
std::string InputEventLine(const InputEvent& event);

// Passes every event on and records it at the game time of the frame it goes into (events
// delivered between two frames go into the next one): `frameTime` tells that time.
class RecordingSink final : public InputSink {
 public:
  RecordingSink(InputSink& next, SessionRecorder& recorder, std::function<double()> frameTime)
      : next_(next), recorder_(recorder), frameTime_(std::move(frameTime)) {}
  void Deliver(const InputEvent& event) override;

 private:
  InputSink& next_;
  SessionRecorder& recorder_;
  std::function<double()> frameTime_;
};

}  // namespace burglar
