#pragma once
// The game log kept in a file: `folder`/burglar.log, say, with the older files beside it as
// burglar.1.log (the newest) to burglar.N.log. Each run starts a fresh file, and a file that
// grows past `maxBytes` is rotated too, so the folder never holds more than `keep` + 1 files of
// at most about `maxBytes` each. Lines may also go on to a second log (the terminal).
//
// A folder that cannot be made or a file that cannot be written never stops the game: the
// problem is told once through `onProblem`, and the lines then go only to the second log.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/log/game_log.h"

namespace engine {

struct FileGameLogOptions {
  std::filesystem::path folder;
  std::string stem = "game";     // the file is stem.log, the older ones stem.1.log, ...
  uint64_t maxBytes = 1u << 20;  // [Units: bytes] a file is rotated once it holds this much
  int keep = 3;                  // older files kept beside the current one
};

class FileGameLog final : public GameLog {
 public:
  using ProblemHandler = std::function<void(const std::string&)>;
  // Opens the file at once (rotating what an earlier run left); `echo` may be null.
  FileGameLog(FileGameLogOptions options, GameLog* echo, ProblemHandler onProblem);
  ~FileGameLog() override;
  FileGameLog(const FileGameLog&) = delete;
  FileGameLog& operator=(const FileGameLog&) = delete;

  void Write(std::string_view line) override;

  std::filesystem::path file() const;  // the current file
  bool writing() const { return file_ != nullptr; }

 private:
  std::filesystem::path Numbered(int n) const;
  bool Open();
  void Rotate();
  void Fail(const std::string& problem);

  FileGameLogOptions options_;
  GameLog* echo_;
  ProblemHandler onProblem_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace engine
