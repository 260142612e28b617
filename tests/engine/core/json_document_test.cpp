// Content JSON: the place told for a value is where the value is written.
#include "engine/core/json_document.h"

#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Json = nlohmann::json;

// One row of the place table: the text is parsed, the pointer picks a value in it, and the key
// optionally asks for the place of a member of that value.
struct PlaceCase {
  const char* name;
  std::string text;
  const char* pointer;  // the value, as a JSON pointer
  const char* key;      // a member of it, or ""
  const char* place;    // JsonPlace::ToString()
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of PlaceCase.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

// Lines and columns count from 1, and a value's place is its first character: in {"a": [10, 200,
// 3]} the 200 begins at column 12. With a key, the place is that of the written key, not of its
// value; if the member is missing, it is the start of the object, though the path still ends in
// the key. The last row writes "zeta" before "alpha" because nlohmann::json keeps its members
// sorted, so the order of the tree differs from that of the text.
const PlaceCase kPlaces[] = {
    {"Root", "  {\"a\": 1}", "", "", "line 1, column 3"},
    {"IntegerBeforeAComma", R"({"a": [10, 200, 3]})", "/a/1", "", "line 1, column 12: a[1]"},
    {"NumberEndingTheText", " -2.5e3", "", "", "line 1, column 2"},
    {"StringWithEscapedQuotes", R"({"s": ["x\"y\\", "z"]})", "/s/0", "", "line 1, column 8: s[0]"},
    {"Literals", "[true, false,\n null]", "/2", "", "line 2, column 2: [2]"},
    {"ObjectInArrayOfArrays", "[[], [[{}]], {\"k\": {}}]", "/1/0/0", "",
     "line 1, column 8: [1][0][0]"},
    {"MemberTellsItsKey", "{\"objects\": [\n  {\"name\": \"A\",\n   \"speed\": 4}]}", "/objects/0",
     "speed", "line 3, column 4: objects[0].speed"},
    {"MissingMemberTellsItsObject", "{\"objects\": [\n  {\"name\": \"A\"}]}", "/objects/0", "type",
     "line 2, column 3: objects[0].type"},
    {"KeyWrittenTwiceCountsTheLast", "{\"a\": 1,\n \"a\": [2]}", "/a", "", "line 2, column 7: a"},
    {"KeysNeedNotBeInOrder", R"({"zeta": 1, "alpha": {"b": [0, {"c": true}]}})", "/alpha/b/1/c", "",
     "line 1, column 38: alpha.b[1].c"},
};

class JsonPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(JsonPlaces, AreWhereTheValueIsWritten) {
  const PlaceCase& c = GetParam();
  const JsonDocument doc = JsonDocument::Parse(c.text, "file.json");
  ASSERT_TRUE(doc.ok()) << doc.error()->message;
  // This has to be a reference into the document's own tree, because a copy would have no place.
  // at() throws if a row's pointer leads nowhere.
  const Json& value = doc.root().at(Json::json_pointer(c.pointer));
  EXPECT_EQ(doc.PlaceOf(value, c.key).ToString(), c.place);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonPlaces, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PlaceCase>& param_info) {
                           // The name becomes part of the test's name, so names in the table must
                           // be unique and made of letters, digits or underscores.
                           return std::string(param_info.param.name);
                         });

TEST(JsonDocument, AValueOfAnotherDocumentHasNoPlace) {
  const JsonDocument doc = JsonDocument::Parse(R"({"a": 1})", "file.json");
  // The content equals that of the document, which shows that equal content is not enough to have
  // a place.
  const Json other = {{"a", 1}};
  EXPECT_FALSE(doc.Holds(other["a"]));
  EXPECT_EQ(doc.PlaceOf(other["a"]).ToString(), "");
  EXPECT_TRUE(doc.Holds(doc.root()["a"]));
}

TEST(JsonDocument, AProblemIsToldWithFileLineColumnAndPath) {
  const JsonDocument doc =
      JsonDocument::Parse("{\"curves\": [\n  {\"property\": \"colour\"}]}", "anim/x.clip.json");
  // Held by reference because the problems below carry pointers to values, and Describe needs them
  // to point into this document.
  const Json& curve = doc.root()["curves"][0];
  EXPECT_EQ(doc.Describe({&curve["property"], "", "unknown property 'colour'"}),
            "anim/x.clip.json: line 2, column 16: curves[0].property: unknown property 'colour'");
  EXPECT_EQ(doc.Describe({&curve, "keys", "missing \"keys\""}),
            "anim/x.clip.json: line 2, column 3: curves[0].keys: missing \"keys\"");
}

// One row of a text that must be refused, with the start of what is told about it.
struct BadText {
  const char* name;
  std::string text;
  const char* error;  // place and message
};

void PrintTo(const BadText& b, std::ostream* os) {
  *os << b.name;
}

// The deep text has 300 opening brackets, and the 257th is the first beyond 256 levels, hence
// column 257. 1e999 is valid JSON syntax but exceeds the range of a double, so it gets a message
// of its own that names the field.
const BadText kBadTexts[] = {
    {"SyntaxError", "[{\"name\": \"A\",\n  }]", "line 2, column 3: syntax error"},
    {"Empty", "", "line 1, column 1: syntax error"},
    {"TooDeep", std::string(300, '['), "line 1, column 257: nested deeper than 256 levels"},
    {"NumberTooLarge", "{\"a\": 1,\n \"size\": [1, 1e999]}",
     "line 2, column 14: field 'size': the number 1e999 is too large to hold"},
};

class JsonBadTexts : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonBadTexts, FailWithThePlaceAndNoRoot) {
  const BadText& c = GetParam();
  const JsonDocument doc = JsonDocument::Parse(c.text, "file.json");
  ASSERT_FALSE(doc.ok());
  const std::string told = doc.error()->place.ToString() + ": " + doc.error()->message;
  // Only the beginning is compared, so a message may go on with further detail after the text in
  // the table.
  EXPECT_EQ(told.rfind(c.error, 0), 0u) << told;
  EXPECT_TRUE(doc.root().is_null());
}

INSTANTIATE_TEST_SUITE_P(Table, JsonBadTexts, ::testing::ValuesIn(kBadTexts),
                         [](const ::testing::TestParamInfo<BadText>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST(JsonRead, WrongKindsMissingAndUnknownMembersNameTheirValue) {
  const Json j = Json::parse(R"({"name": 3, "list": {}, "flag": "yes", "extra": 1})");
  // Runs one read and hands back the problem it throws. If nothing is thrown, the empty problem
  // returned makes the checks on its message fail. The problem points into the parsed value, which
  // outlives it here.
  auto problem = [](auto read) -> JsonProblem {
    try {
      read();
    } catch (const JsonProblem& p) {
      return p;
    }
    return {};
  };
  const JsonProblem wrong = problem([&] { json_read::RequireString(j, "name"); });
  EXPECT_EQ(wrong.value, &j["name"]);
  EXPECT_EQ(wrong.message, "expected a string, found number");
  const JsonProblem missing = problem([&] { json_read::Require(j, "to"); });
  // A missing member has no value to point at, so the problem points at the object and carries the
  // key apart.
  EXPECT_EQ(missing.value, &j);
  EXPECT_EQ(missing.key, "to");
  EXPECT_EQ(missing.message, "missing \"to\"");
  EXPECT_EQ(problem([&] { json_read::Array(j, "list"); }).message,
            "expected an array, found object");
  // The fallback covers an absent member only; one that is present with the wrong kind still
  // throws.
  EXPECT_EQ(problem([&] { json_read::Bool(j, "flag", false); }).message,
            "expected true or false, found string");
  const JsonProblem unknown = problem([&] { json_read::OnlyKeys(j, {"name", "list", "flag"}); });
  EXPECT_EQ(unknown.key, "extra");
  EXPECT_EQ(unknown.message, "unknown key");
  EXPECT_EQ(json_read::Float(j, "absent", 2.5f), 2.5f);
  EXPECT_EQ(json_read::String(j, "absent", "x"), "x");
}

}  // namespace
}  // namespace engine
