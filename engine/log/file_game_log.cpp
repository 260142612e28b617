/*
 * Writes log lines to a file, starting a new one for each run and whenever the size limit is
 * reached, with older files shifted to numbered names. The first failure ends file output for good
 * and is reported once, while the echo log goes on receiving lines.
 */
#include "engine/log/file_game_log.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

FileGameLog::FileGameLog(FileGameLogOptions options, GameLog* echo, ProblemHandler onProblem)
    : options_(std::move(options)), echo_(echo), onProblem_(std::move(onProblem)) {
  if (options_.keep < 0) options_.keep = 0;
  std::error_code ec;
  fs::create_directories(options_.folder, ec);
  if (ec) {
    Fail("cannot make the log folder " + options_.folder.string() + ": " + ec.message());
    return;
  }
  // What an earlier run wrote moves aside: every run starts its own file.
  if (fs::exists(file(), ec)) Rotate();
  Open();
}

FileGameLog::~FileGameLog() {
  if (file_) std::fclose(file_);
}

fs::path FileGameLog::file() const {
  return options_.folder / (options_.stem + ".log");
}

fs::path FileGameLog::Numbered(int n) const {
  return options_.folder / (options_.stem + "." + std::to_string(n) + ".log");
}

// Append mode means that an old file Rotate could not move is added to and not wiped. size_ counts
// only what is written after this point.
bool FileGameLog::Open() {
  if (failed_) return false;
  // "e": the file is not handed to programs the game might start.
  file_ = std::fopen(file().c_str(), "ae");
  if (!file_) {
    Fail("cannot write the log file " + file().string() + ": " + std::strerror(errno));
    return false;
  }
  size_ = 0;
  return true;
}

// The file must be closed before this runs. Shifting starts at the highest number so that nothing
// is overwritten: with keep 3, .3 is deleted, .2 becomes .3, .1 becomes .2 and the current file
// becomes .1. With keep 0 the current file is simply deleted.
void FileGameLog::Rotate() {
  std::error_code ec;
  fs::remove(Numbered(options_.keep), ec);
  for (int n = options_.keep - 1; n >= 1; --n)
    if (fs::exists(Numbered(n), ec)) fs::rename(Numbered(n), Numbered(n + 1), ec);
  if (options_.keep > 0)
    fs::rename(file(), Numbered(1), ec);
  else
    fs::remove(file(), ec);
}

void FileGameLog::Fail(const std::string& problem) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (failed_) return;
  // Set before the handler runs, so a handler that logs through this object cannot trigger a
  // second report.
  failed_ = true;
  if (onProblem_) onProblem_(problem);
}

void FileGameLog::Write(std::string_view line) {
  if (echo_) echo_->Write(line);
  if (!file_) return;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line).push_back('\n');
  // Flushing after each line hands it to the system at once, so it is not lost in the buffer if
  // the game crashes.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    Fail("cannot write the log file " + file().string() + ": " + std::strerror(errno));
    return;
  }
  size_ += text.size();
  // Checked after writing, so a line is never split and a file may pass the limit by part of its
  // last line: at 990 of 1000 bytes, a 30-character line brings it to 1021 and then it rotates.
  if (size_ >= options_.maxBytes) {
    std::fclose(file_);
    file_ = nullptr;
    Rotate();
    Open();
  }
}

}  // namespace engine
