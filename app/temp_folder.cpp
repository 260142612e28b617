/*
 * Makes a uniquely named folder with mkdtemp and removes it with its contents on destruction; an
 * empty path marks a failed creation.
 */
#include "app/temp_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace burglar {

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp writes the random characters over the X's in place, so `pattern` holds the real name
  // afterwards.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error code form does not throw for file system errors, which a destructor must not let
  // out.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace burglar
