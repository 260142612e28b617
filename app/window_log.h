#pragma once
// The window's game log ("pointerDrown=...", "Load MainMenu"): kept in the state folder as
// burglar.log, a fresh file each run with the three before it beside it (burglar.1.log the
// newest) and a file rotated once it holds 1 MiB; on standard output too only when asked
// (`play --log`). A folder that cannot be used is said once and the game plays on.
#include <filesystem>
#include <iosfwd>
#include <memory>

#include "engine/log/file_game_log.h"
#include "engine/log/game_log.h"

namespace burglar {

class WindowLog {
 public:
  // `folder` the state folder; `notices` gets the one line about a folder that cannot be used.
  WindowLog(const std::filesystem::path& folder, bool print, std::ostream& notices);

  engine::GameLog& log();
  // The file the lines go to; empty when there is none.
  std::filesystem::path file() const;

 private:
  engine::StdoutGameLog terminal_;
  std::ostream* notices_ = nullptr;
  std::unique_ptr<engine::FileGameLog> file_;
};

}  // namespace burglar
