#pragma once
// `burglar check-content`: loads every scene of the build list and every prefab without
// creating live objects, and prints each problem with its file and location.
#include <filesystem>
#include <iosfwd>

namespace burglar {

// 0 when everything loads, 1 when anything is wrong.
int RunCheckContent(const std::filesystem::path& contentDir, std::ostream& out, std::ostream& err);

}  // namespace burglar
