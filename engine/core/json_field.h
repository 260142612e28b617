#pragma once
// For engine sources that parse content files: the JSON behind a FieldSource, and the check
// that a content-relative file name stays inside its folder. Internal to the engine (it pulls
// in nlohmann/json); game code never includes it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/json_document.h"
#include "engine/core/reflection.h"

namespace engine {

// The JSON value behind a field source (the loader reads files with nlohmann::json).
inline const nlohmann::json& JsonOf(const FieldSource& s) {
  static const nlohmann::json kNull;
  return s.raw() ? *static_cast<const nlohmann::json*>(s.raw()) : kNull;
}

// A relative name with no ".." segment and no root: it cannot leave the folder it is read from.
inline bool SafeRelative(const std::filesystem::path& p) {
  if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p.lexically_normal())
    if (part == "..") return false;
  return true;
}

// Reads the content file a field names (a clip, a material: `kind` says which in messages) as
// JSON. Reports on `ctx` and returns nullopt when the path leaves the content folder, the file
// cannot be opened or its text does not parse (with the line and column).
std::optional<JsonDocument> ReadFieldFile(const std::string& path, std::string_view kind,
                                          LoadContext& ctx);

// The one reading of a binding's "argument" (a button's on-click, an animation event): a bool;
// a number, an int32 when written without a fraction or exponent and within range, else a float
// when within float range; a string; or {"object": path}, an object reference whose path is put
// in `objectPath` for the caller to resolve (the argument is then an empty reference). Null
// leaves `out` empty. Returns what is wrong, empty when nothing is.
std::string ReadBindingArgument(const nlohmann::json& a, Argument& out, std::string& objectPath);

}  // namespace engine
