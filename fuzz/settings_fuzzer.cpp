// Bytes as a settings database file, opened, read, written and opened again.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

namespace {

// A folder of this process's own, on a memory file system when there is one (commits sync).
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "burglar-settings-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fuzz::Report("cannot make a temporary folder");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckSettingsFile({data, size}, Folder()));
  return 0;
}
