/*
 * Sends log lines and diagnostics to the standard streams, or keeps lines in memory and passes
 * them on to a further log.
 */
#include "engine/log/game_log.h"

#include <cstdio>
#include <string>

namespace engine {

namespace {

void WriteLine(std::FILE* stream, std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  // One fwrite carries the whole line, and the flush means nothing stays buffered if the process
  // dies.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

void StdoutGameLog::Write(std::string_view line) {
  WriteLine(stdout, "", line);
}

void RecordingGameLog::Write(std::string_view line) {
  lines_.emplace_back(line);
  if (next_) next_->Write(line);
}

void StderrDiagnostics::Warn(std::string_view message) {
  WriteLine(stderr, "[engine] warning: ", message);
}

void StderrDiagnostics::Info(std::string_view message) {
  if (!quiet_) WriteLine(stderr, "[engine] ", message);
}

}  // namespace engine
