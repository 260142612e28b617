#pragma once
// A game log that records each line in a trace as a "log" event.
#include "engine/log/game_log.h"
#include "engine/log/trace.h"

namespace engine {

class TraceGameLog final : public GameLog {
 public:
  explicit TraceGameLog(Trace& trace) : trace_(trace) {}
  void Write(std::string_view line) override { trace_.Log(line); }

 private:
  Trace& trace_;
};

}  // namespace engine
