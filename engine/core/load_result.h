#pragma once
// Result of loading a file: ok, or what went wrong and where.
#include <string>

namespace engine {

struct LoadError {
  std::string file;        // path as given, e.g. "scenes/level1.json"
  std::string objectPath;  // "Canvas/Panel/Label", empty when the problem is with the file itself
  std::string field;       // "Component.field", empty when not about one field
  std::string message;     // what is wrong
  // "file: object 'path': field 'f': message", leaving out the parts that are empty.
  std::string ToString() const;
};

struct LoadResult {
  bool ok = true;
  LoadError error;
  static LoadResult Ok() { return {}; }
  static LoadResult Fail(LoadError e) { return {false, std::move(e)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace engine
