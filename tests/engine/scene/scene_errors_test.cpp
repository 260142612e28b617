/*
 * Feeds broken scene texts to the loader and checks both the message and what is left behind. Each
 * table row becomes its own test, which loads a good scene, then the broken text over it, and
 * compares the error, the number of live handles and the scene that was there before. A second
 * test damages one valid file in many ways, with one engine taking all the loads in turn.
 */
#include <gtest/gtest.h>

#include "tests/engine/scene/widget.h"

namespace engine::testing {
namespace {

// One row of the table: a text that must not load and the error it must give.
struct BadFile {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores, as GoogleTest demands.
  const char* name;
  std::string text;
  std::string error;  // LoadError::ToString()
  // When set, error only has to occur somewhere in the message, not just at its start: "objects
  // nested deeper than 64" is looked for without the file and position. Otherwise the whole
  // message must be equal.
  bool prefixOnly = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const BadFile& b, std::ostream* os) {
  *os << b.name;
}

// Wraps a leaf in depth objects, each the only child of the one before, so the text holds depth +
// 1 levels of objects. Nested(1) gives [{"name": "n", "children": [{"name": "leaf"}]}].
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += R"({"name": "n", "children": [)";
    // Every closing piece is the same, so appending them in opening order still closes the levels
    // correctly.
    close += "]}";
  }
  return "[" + open + R"({"name": "leaf"})" + close + "]";
}

// Lines and columns count from 1. A bad value is reported where the value starts, an unknown key
// where the key starts: in IntegerGivenAFraction the key "count" begins at column 50 and 1.5 at
// column 59. A missing name points at the object that lacks it. There are two depth limits:
// Nested(70) has 71 levels of objects but only 142 of JSON nesting (1 + 2 * 70 + 1), so it meets
// the object limit of 64 first, while 300 brackets fail at the 257th. Errors within a prefab's
// file name that file, errors in an override name the scene.
const BadFile kBadFiles[] = {
    {"UnknownType", R"([{"name": "Canvas", "children": [{"name": "Label",
       "components": [{"type": "Nope"}]}]}])",
     "scenes/test.json: line 2, column 32: [0].children[0].components[0].type: object "
     "'Canvas/Label': unknown component type 'Nope'"},
    {"UnknownField", R"([{"name": "A", "components": [{"type": "Widget", "colour_": 1}]}])",
     "scenes/test.json: line 1, column 50: [0].components[0].colour_: object 'A': field "
     "'Widget.colour_': unknown field"},
    {"WrongType", R"([{"name": "Canvas", "children": [{"name": "Label",
       "components": [{"type": "Widget", "label": 5}]}]}])",
     "scenes/test.json: line 2, column 51: [0].children[0].components[0].label: object "
     "'Canvas/Label': field 'Widget.label': expected a string"},
    {"IntegerGivenAFraction",
     R"([{"name": "A", "components": [{"type": "Widget", "count": 1.5}]}])",
     "scenes/test.json: line 1, column 59: [0].components[0].count: object 'A': field "
     "'Widget.count': expected an integer"},
    {"IntegerOutOfRange",
     R"([{"name": "A", "components": [{"type": "Widget", "count": 3000000000}]}])",
     "scenes/test.json: line 1, column 59: [0].components[0].count: object 'A': field "
     "'Widget.count': integer out of range"},
    {"ShortVector", R"([{"name": "A", "transform": {"position": [1, 2]}}])",
     "scenes/test.json: line 1, column 42: [0].transform.position: object 'A': field "
     "'transform.position': expected an array of 3 numbers"},
    {"ArrayOfWrongType",
     R"([{"name": "A", "components": [{"type": "Widget", "numbers": [1, "x"]}]}])",
     "scenes/test.json: line 1, column 65: [0].components[0].numbers[1]: object 'A': field "
     "'Widget.numbers': expected an integer"},
    {"BadPath", R"([{"name": "A", "components": [{"type": "Widget", "target": "A/Nope"}]}])",
     "scenes/test.json: line 1, column 60: [0].components[0].target: object 'A': field "
     "'Widget.target': no object at path 'A/Nope'"},
    {"PathWithEmptySegment",
     R"([{"name": "A", "components": [{"type": "Widget", "target": "A/"}]}])",
     "scenes/test.json: line 1, column 60: [0].components[0].target: object 'A': field "
     "'Widget.target': no object at path 'A/'"},
    {"ReferenceToObjectWithoutThatComponent",
     R"([{"name": "A", "components": [{"type": "Widget", "peer": "Plain"}]}, {"name": "Plain"}])",
     "scenes/test.json: line 1, column 58: [0].components[0].peer: object 'A': field "
     "'Widget.peer': object 'Plain' has no component of the "
     "field's type"},
    {"UnknownBindingOperation",
     R"([{"name": "A", "components": [{"type": "Widget",
       "onUse": {"target": "A", "operation": "Fly"}}]}])",
     "scenes/test.json: line 2, column 17: [0].components[0].onUse: object 'A': field "
     "'Widget.onUse': no component of object 'A' has "
     "operation 'Fly'"},
    {"BindingWithExtraKey",
     R"([{"name": "A", "components": [{"type": "Widget",
       "onUse": {"target": "A", "operation": "Poke", "when": 1}}]}])",
     "scenes/test.json: line 2, column 17: [0].components[0].onUse: object 'A': field "
     "'Widget.onUse': binding has keys other than target, "
     "operation, argument"},
    {"MalformedJson", "[{\"name\": \"A\",\n  }]",
     "scenes/test.json: line 2, column 3: syntax error", true},
    {"EmptyFile", "", "scenes/test.json: line 1, column 1: ", true},
    {"NotAList", "42",
     "scenes/test.json: line 1, column 1: expected a list of objects or one object"},
    {"UnknownObjectKey", R"([{"name": "A", "colour": [1, 1, 1]}])",
     "scenes/test.json: line 1, column 16: [0].colour: object 'A': field 'colour': unknown key"},
    {"MissingName", R"([{"tag": "x"}])",
     "scenes/test.json: line 1, column 2: [0].name: field 'name': expected a string"},
    {"NameWithSlash", R"([{"name": "a/b"}])",
     "scenes/test.json: line 1, column 11: [0].name: field 'name': a name is not empty and holds "
     "no '/'"},
    {"LayerOutOfRange", R"([{"name": "A", "layer": 32}])",
     "scenes/test.json: line 1, column 25: [0].layer: object 'A': field 'layer': expected an "
     "integer 0..31"},
    {"ObjectsTooDeep", Nested(70), "objects nested deeper than 64", true},
    {"JsonTooDeep", std::string(300, '['), "scenes/test.json: line 1, column 257: nested deeper",
     true},
    {"MissingPrefab", R"([{"prefab": "prefabs/none"}])",
     "scenes/test.json: line 1, column 13: [0].prefab: field 'prefab': no prefab 'prefabs/none'"},
    {"PrefabOutsideContent", R"([{"prefab": "../core/prefabs/door"}])",
     "scenes/test.json: line 1, column 13: [0].prefab: field 'prefab': no prefab "
     "'../core/prefabs/door'"},
    {"SelfIncludingPrefab", R"([{"prefab": "prefabs/loop_a"}])",
     "prefabs/loop_b.json: line 1, column 39: children[0].prefab: object 'B': field 'prefab': "
     "prefab 'prefabs/loop_a' includes itself"},
    {"ErrorInsidePrefabFile", R"([{"name": "Hall", "children": [{"prefab": "prefabs/broken"}]}])",
     "prefabs/broken.json: line 1, column 63: components[0].count: object 'Broken': field "
     "'Widget.count': expected an integer"},
    {"OverrideOfMissingChild",
     R"([{"prefab": "prefabs/door", "name": "D", "overrides": {"Nope": {"active": false}}}])",
     "scenes/test.json: line 1, column 56: [0].overrides.Nope: object 'D': field 'overrides': "
     "'Nope' names no object in prefab "
     "'prefabs/door'"},
    {"OverrideOfMissingComponent",
     R"([{"prefab": "prefabs/door", "overrides": {"Hinge": {"components": {"Probe": {}}}}}])",
     "scenes/test.json: line 1, column 68: [0].overrides.Hinge.components.Probe: object "
     "'Door/Hinge': unknown component type 'Probe'"},
    {"OverrideWithWrongType",
     R"([{"prefab": "prefabs/door", "overrides": {"Hinge": {"components":
       {"Widget": {"label": false}}}}}])",
     "scenes/test.json: line 2, column 29: [0].overrides.Hinge.components.Widget.label: object "
     "'Door/Hinge': field 'Widget.label': expected a string"},
};

// Holds no state; the test body makes a new SceneFixture for each row, so no row sees what another
// left behind.
class SceneErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(SceneErrors, FailWithFileObjectAndFieldAndLeaveTheWorldAlone) {
  SceneFixture f;
  // Gives the failing load something to spare: an object with a component that must outlive it.
  f.Load(R"([{"name": "Before", "components": [{"type": "Widget"}]}])");
  // Taken after the good load and before the bad one, so any object or component that the failed
  // load made and did not release shows up as a difference.
  const std::size_t live = HandleTable::LiveCount();

  const BadFile& c = GetParam();
  LoadResult r = f.engine->LoadSceneFromText(c.text, "scenes/test.json");
  // Stops here if the text loads, as there would be no error to compare.
  ASSERT_FALSE(r.ok);
  const std::string text = r.error.ToString();
  if (c.prefixOnly)
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  else
    EXPECT_EQ(text, c.error);
  EXPECT_EQ(HandleTable::LiveCount(), live) << "nothing of the file stays";
  EXPECT_NE(f.engine->FindObject("Before"), nullptr) << "the current scene stays";
}

INSTANTIATE_TEST_SUITE_P(Table, SceneErrors, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param_info) {
                           // Names the tests after their rows, such as
                           // Table/SceneErrors.<test>/UnknownType, where the default would be a
                           // bare index that shifts when a row is inserted.
                           return std::string(param_info.param.name);
                         });

// Damaged versions of a valid file either load or fail with a message; none may crash.
TEST(SceneErrors, DamagedFilesNeverCrash) {
  // Holds a transform, references, a binding with an argument, a child and a prefab with an
  // override, so that the damage can strike each of these parts of the loader.
  const std::string good = R"([
    {"name": "Root", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
     "components": [{"type": "Widget", "count": 3, "target": "Root/Child", "others": ["Root"],
                     "onUse": {"target": "Root", "operation": "Bump", "argument": 1}}],
     "children": [{"name": "Child"}, {"prefab": "prefabs/door", "name": "D",
                   "overrides": {"Hinge": {"active": false}}}]}])";
  SceneFixture f;
  {
    // The undamaged text must load first; otherwise the failures below would say nothing about the
    // damage.
    LoadResult r = f.engine->LoadSceneFromText(good, "scenes/good.json");
    ASSERT_TRUE(r.ok) << r.error.ToString();
  }
  // A fixed seed gives the same damage on every run, so a failure can be repeated. The unsigned
  // arithmetic wraps modulo 2^32, which is well defined.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int failed = 0;
  // Cuts the text after 0, 3, 6 and so on characters, as a half-written file would be. The first
  // cut is the empty text.
  for (std::size_t cut = 0; cut <= good.size(); cut += 3) {
    LoadResult r = f.engine->LoadSceneFromText(good.substr(0, cut), "scenes/cut.json");
    failed += r.ok ? 0 : 1;
    if (!r.ok) {
      EXPECT_FALSE(r.error.message.empty());
    }
  }
  // Mostly characters that mean something in JSON, plus a control character and a byte that never
  // occurs in valid UTF-8.
  const char pool[] = "{}[]\",:0a/-.e \\\x01\xff";
  for (int i = 0; i < 400; ++i) {
    std::string text = good;
    // Three draws of a character and a place; places may repeat, so one to three positions are
    // hit. The right side of an assignment is evaluated first, so the character is drawn before
    // the place, and splitting the statement the other way round would change every later text.
    // The - 1 leaves out the string's terminating zero.
    for (int k = 0; k < 3; ++k) text[next() % text.size()] = pool[next() % (sizeof(pool) - 1)];
    LoadResult r = f.engine->LoadSceneFromText(text, "scenes/noise.json");
    failed += r.ok ? 0 : 1;
    // Runs a frame on whatever is loaded now, so a damaged text that was accepted must also
    // survive being started.
    f.engine->Step(0.02f);
  }
  // Shows that the damage was noticed at least some of the time; a loader that accepted everything
  // would pass the checks above.
  EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace engine::testing
