#pragma once
// Content files read as JSON, so that a problem with any value can say where the value is: the
// file, the line and column, and the value's path from the top of the file
// ("objects[3].components[1].speed"). Internal to the engine (it pulls in nlohmann/json); the
// scene loader, clips, controllers and floor plans read their JSON through it.
//
//   JsonDocument doc = JsonDocument::Parse(text, "anim/door_open.clip.json");
//   if (!doc.ok()) return doc.error().ToString();
//   ...
//   throw JsonProblem{&curve["property"], "", "unknown property 'colour'"};
//   doc.Describe(problem);   // "anim/door_open.clip.json: line 4, column 19:
//                            //  curves[0].property: unknown property 'colour'"
//
// Places are found again from the text only when a problem is told, so reading costs no more
// than parsing.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Where a value stands in its file.
struct JsonPlace {
  std::size_t line = 0;    // 1-based; 0 when unknown (a value made in memory, not read)
  std::size_t column = 0;  // 1-based, counted in bytes
  std::string path;        // "objects[3].components[1].speed"; empty for the whole file
  // "line 4, column 19: curves[0].property", leaving out what is unknown.
  std::string ToString() const;
};

// A problem with one value. With a `key`, it is about the member `key` of the object `value`
// (missing, unknown, or of the wrong kind); otherwise about `value` itself.
struct JsonProblem {
  const nlohmann::json* value = nullptr;
  std::string key;
  std::string message;
};

// A parsed file and its text.
class JsonDocument {
 public:
  static constexpr int kMaxDepth = 256;  // brackets inside brackets, checked before parsing

  // Reads `text` (named `label` in messages). Never throws: a text that does not parse gives a
  // document with an error and a null root.
  static JsonDocument Parse(std::string text, std::string label);

  bool ok() const { return !error_.has_value(); }
  const std::string& label() const { return label_; }
  const std::string& text() const { return text_; }  // as given to Parse
  const nlohmann::json& root() const { return *root_; }
  // Why the text did not parse: its place (line and column) and message.
  struct ParseError {
    JsonPlace place;
    std::string message;
  };
  const std::optional<ParseError>& error() const { return error_; }
  // "label: line L, column C: message" when the text did not parse; empty when it did.
  std::string ErrorText() const;

  // True when `value` is one of this document's values.
  bool Holds(const nlohmann::json& value) const;
  // Where `value` stands, or where the member `key` of object `value` does (its key, or the
  // object itself when the member is missing). Line 0 and an empty path when the value is not
  // one of this document's.
  JsonPlace PlaceOf(const nlohmann::json& value, std::string_view key = {}) const;
  // "label: line L, column C: path: message".
  std::string Describe(const JsonProblem& problem) const;

 private:
  JsonDocument() = default;
  std::string label_;
  std::string text_;
  std::unique_ptr<nlohmann::json> root_ = std::make_unique<nlohmann::json>();
  std::optional<ParseError> error_;
};

// The path of `value` from `root` ("walls[2].at"), with ".key" added when `key` is given;
// nullopt when `value` is not inside `root`.
std::optional<std::string> JsonPathOf(const nlohmann::json& root, const nlohmann::json& value,
                                      std::string_view key = {});

// The one way content readers check a value: each throws a JsonProblem naming the value.
namespace json_read {

// A value of the wrong kind: "expected a string, found number".
[[noreturn]] void Expected(const nlohmann::json& value, std::string_view what);
// The member `key` of `object`, or null when it has none. `object` must be an object.
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);
// The member `key` of `object`; "missing \"key\"" when it has none.
const nlohmann::json& Require(const nlohmann::json& object, std::string_view key);
// `value` itself, checked to be an object.
const nlohmann::json& Object(const nlohmann::json& value);
// A member that is not one of `keys` is "unknown key"; `object` must be an object.
void OnlyKeys(const nlohmann::json& object, std::initializer_list<std::string_view> keys);
// Typed members: the fallback when absent; the member's own place when of the wrong kind.
std::string String(const nlohmann::json& object, std::string_view key, std::string fallback);
std::string RequireString(const nlohmann::json& object, std::string_view key);
float Float(const nlohmann::json& object, std::string_view key, float fallback);
bool Bool(const nlohmann::json& object, std::string_view key, bool fallback);
// An array member, or an empty array when absent.
const nlohmann::json& Array(const nlohmann::json& object, std::string_view key);

}  // namespace json_read

}  // namespace engine
