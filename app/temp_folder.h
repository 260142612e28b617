#pragma once
// A fresh folder under the system's temporary folder, for a run that must not touch the
// player's save; removed with all it holds when this goes.
#include <filesystem>
#include <string_view>

namespace burglar {

class TempFolder {
 public:
  // `prefix` names the folder; random characters follow it. `ok()` is false when it could not
  // be made.
  explicit TempFolder(std::string_view prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace burglar
