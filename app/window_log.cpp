#include "app/window_log.h"

#include <iostream>

namespace burglar {

WindowLog::WindowLog(const std::filesystem::path& folder, bool print, std::ostream& notices) {
  engine::FileGameLogOptions options;
  options.folder = folder;
  options.stem = "burglar";
  notices_ = &notices;
  file_ = std::make_unique<engine::FileGameLog>(
      options, print ? &terminal_ : nullptr, [this, print](const std::string& problem) {
        *notices_ << "burglar: " << problem << "; the game goes on without its log file"
                  << (print ? "" : " (play --log prints it)") << "\n"
                  << std::flush;
      });
  // A file that fails later (a full disk) is told on standard error: `notices` may be gone.
  notices_ = &std::cerr;
}

engine::GameLog& WindowLog::log() {
  return *file_;
}

std::filesystem::path WindowLog::file() const {
  return file_->writing() ? file_->file() : std::filesystem::path();
}

}  // namespace burglar
