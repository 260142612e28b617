#pragma once
// The game's plain debug lines ("Load MainMenu", "Analytics - ...") and the engine's own
// diagnostics (warnings, build times). Diagnostics never enter the game log or a trace.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameLog {
 public:
  virtual ~GameLog() = default;
  virtual void Write(std::string_view line) = 0;
};

class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Warn(std::string_view message) = 0;
  virtual void Info(std::string_view message) = 0;
};

// Writes the game log to standard output, one line each (the window front end).
class StdoutGameLog final : public GameLog {
 public:
  void Write(std::string_view line) override;
};

// Keeps every line (tests), and forwards to an optional next log (a trace).
class RecordingGameLog final : public GameLog {
 public:
  explicit RecordingGameLog(GameLog* next = nullptr) : next_(next) {}
  void Write(std::string_view line) override;
  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

 private:
  GameLog* next_;
  std::vector<std::string> lines_;
};

// Standard error, prefixed "[engine] ". Quiet mode drops Info.
class StderrDiagnostics final : public Diagnostics {
 public:
  explicit StderrDiagnostics(bool quiet = false) : quiet_(quiet) {}
  void Warn(std::string_view message) override;
  void Info(std::string_view message) override;

 private:
  bool quiet_;
};

// Keeps every message (tests).
class RecordingDiagnostics final : public Diagnostics {
 public:
  void Warn(std::string_view message) override { warnings.emplace_back(message); }
  void Info(std::string_view message) override { infos.emplace_back(message); }
  std::vector<std::string> warnings;
  std::vector<std::string> infos;
};

}  // namespace engine
