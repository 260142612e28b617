/*
 * Turns a content name into a path in two passes: SafeName judges the text before the disk is
 * touched, then IsWithin compares real locations once symlinks are resolved. Both are needed,
 * since a plain name can still pass through a link that leads elsewhere.
 */
#include "engine/core/content_path.h"

#include <string>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

bool SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  // Segments are compared whole, so "a/../b" is refused while "a/..b" passes.
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

// Compares component by component, so "/data/res2" does not count as inside "/data/res", as it
// would by string prefix.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> ResolveInside(const fs::path& base, std::string_view relative,
                                      std::string_view extension) {
  if (!SafeName(relative)) return std::nullopt;
  std::string name(relative);
  if (!extension.empty() &&
      !(name.size() >= extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0))
    name += extension;
  const fs::path candidate = base / name;
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec) || ec) return std::nullopt;
  const fs::path realBase = fs::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  const fs::path realFile = fs::weakly_canonical(candidate, ec);
  if (ec || !IsWithin(realFile, realBase)) return std::nullopt;
  return candidate;
}

}  // namespace engine
