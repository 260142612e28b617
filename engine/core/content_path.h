#pragma once
// Turns a content-relative name ("prefabs/door", "Sounds/bell") into a file path, refusing
// anything that would leave the folder. Internal to the engine core.
#include <filesystem>
#include <optional>
#include <string_view>

namespace engine {

// `base`/`relative``extension` when that names an existing regular file whose real location
// (symlinks resolved) stays inside `base`. Absolute names, ".." segments, backslashes and NUL
// bytes give nothing. An `extension` already on `relative` is not added twice.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& base,
                                                   std::string_view relative,
                                                   std::string_view extension);

}  // namespace engine
