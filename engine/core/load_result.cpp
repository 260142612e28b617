/*
 * Builds a one-line load error message, narrowing from the file to the value and joining the parts
 * with ": ".
 */
#include "engine/core/load_result.h"

namespace engine {

std::string LoadError::ToString() const {
  std::string out = file;
  auto part = [&out](const std::string& text) {
    // No separator leads the text when `file` is empty.
    if (!out.empty()) out += ": ";
    out += text;
  };
  if (line > 0) part("line " + std::to_string(line) + ", column " + std::to_string(column));
  if (!jsonPath.empty()) part(jsonPath);
  if (!objectPath.empty()) part("object '" + objectPath + "'");
  if (!field.empty()) part("field '" + field + "'");
  part(message);
  return out;
}

}  // namespace engine
