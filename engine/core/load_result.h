#pragma once
// Result of loading a file: ok, or what went wrong and where.
#include <cstddef>
#include <string>
#include <utility>

namespace engine {

struct LoadError {
  LoadError() = default;
  LoadError(std::string inFile, std::string inObjectPath, std::string inField,
            std::string inMessage)
      : file(std::move(inFile)),
        objectPath(std::move(inObjectPath)),
        field(std::move(inField)),
        message(std::move(inMessage)) {}

  std::string file;        // path as given, e.g. "scenes/level1.json"
  std::string objectPath;  // "Canvas/Panel/Label", empty when the problem is with the file itself
  std::string field;       // "Component.field", empty when not about one field
  std::string message;     // what is wrong
  std::size_t line = 0;    // where in the file, 1-based; 0 when not known
  std::size_t column = 0;
  std::string jsonPath;  // the value's path in the file: "objects[3].components[1].speed"
  // "file: line L, column C: json path: object 'path': field 'f': message", leaving out the
  // parts that are empty.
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
