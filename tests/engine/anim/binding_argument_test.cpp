// A binding's argument reads the same whether a button's on-click or an animation event carries
// it: one reader, one set of rules.
#include <cstdint>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/anim/clip_animation.h"
#include "engine/ui/button.h"
#include "tests/support/media_world.h"

namespace {

// Gives both kinds of binding a registered operation to name. Ring can be empty because no frame
// is stepped and no click is made; just the loaded argument matters.
class Bell : public engine::Behaviour {
 public:
  static void Reflect(engine::TypeBuilder<Bell>& t) { t.Operation("Ring", &Bell::Ring); }
  void Ring() {}
};

struct Case {
  // Pasted unquoted into the scene text, so a string argument has to bring its own quotes.
  const char* argument;  // JSON text
  // Ignored when ok is false, which is why the failing rows leave it empty.
  engine::Argument expected;
  bool ok;
};

// What the button's binding and the clip's event read for `argument`: the error, or the value.
struct Read {
  // Empty when the scene loaded, which is how the tests tell success from failure.
  std::string error;
  engine::Argument value;
};

// Loads a scene in a world of its own and copies the argument out, because the world and its
// button are gone when the function returns.
Read ThroughButton(const std::string& argument) {
  test::MediaWorld w;
  w.Register<Bell>("Bell");
  const engine::LoadResult r = w.engine->LoadSceneFromText(
      R"({"objects": [{"name": "Bell", "components": [{"type": "Bell"}]},
                      {"name": "Go", "components": [{"type": "Button", "onClick": [
                        {"target": "Bell", "operation": "Ring", "argument": )" +
          argument + "}]}]}]}",
      "probe.json");
  if (!r.ok) return {r.error.message, {}};
  return {"", w.engine->FindObject("Go")->GetComponent<engine::Button>()->onClick.at(0).argument};
}

// The event names no target: it calls an operation on the object that holds the ClipAnimation, so
// Bell sits beside it there.
Read ThroughClip(const std::string& argument) {
  test::MediaWorld w;
  w.Register<Bell>("Bell");
  const engine::LoadResult r = w.engine->LoadSceneFromText(
      R"({"objects": [{"name": "Bell", "components": [{"type": "Bell"}, {"type": "ClipAnimation",
          "clips": [{"name": "ring", "length": 1, "events": [
            {"time": 0.5, "operation": "Ring", "argument": )" +
          argument + "}]}]}]}]}",
      "probe.json");
  if (!r.ok) return {r.error.message, {}};
  const auto* clips = w.engine->FindObject("Bell")->GetComponent<engine::ClipAnimation>();
  return {"", clips->GetClip("ring")->events.at(0).binding.argument};
}

TEST(BindingArgument, AButtonAndAnAnimationEventReadItAlike) {
  // The smallest int32 is written as a subtraction because 2147483648 by itself does not fit an
  // int. As a float that number is exact, being a power of two, so plain equality works for the
  // row above the int range.
  const Case cases[] = {
      {"true", true, true},
      {"7", int32_t{7}, true},
      {"-2147483648", int32_t{-2147483647 - 1}, true},
      {"2147483648", 2147483648.0f, true},  // beyond int32: a float
      {"1.5", 1.5f, true},
      {"2.0", 2.0f, true},  // written with a fraction: a float
      {"1e3", 1000.0f, true},
      {"\"hello\"", std::string("hello"), true},
      {"null", std::monostate{}, true},
      {"1e39", {}, false},                           // beyond float range
      {"[1]", {}, false},                            // no arrays
      {R"({"object": "Bell", "x": 1})", {}, false},  // nothing beside the path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Read button = ThroughButton(c.argument);
    const Read clip = ThroughClip(c.argument);
    EXPECT_EQ(button.error.empty(), c.ok) << button.error;
    EXPECT_EQ(clip.error.empty(), c.ok) << clip.error;
    if (!c.ok) {
      EXPECT_NE(button.error.find("binding argument"), std::string::npos) << button.error;
      EXPECT_NE(clip.error.find("binding argument"), std::string::npos) << clip.error;
      continue;
    }
    // Equality covers the kind as well as the value, so 7 read as a float would not match
    // int32_t{7}.
    EXPECT_EQ(button.value, c.expected);
    EXPECT_EQ(clip.value, c.expected);
  }
}

TEST(BindingArgument, AnObjectArgumentResolvesInBoth) {
  const std::string argument = R"({"object": "Bell"})";
  const Read button = ThroughButton(argument);
  const Read clip = ThroughClip(argument);
  // A failed load returns an empty value, so the kind checks below make sense only without an
  // error.
  ASSERT_TRUE(button.error.empty()) << button.error;
  ASSERT_TRUE(clip.error.empty()) << clip.error;
  // Only the kind is checked, since the world that held the referenced object no longer exists.
  EXPECT_TRUE(std::holds_alternative<engine::Ref<engine::SceneObject>>(button.value));
  EXPECT_TRUE(std::holds_alternative<engine::Ref<engine::SceneObject>>(clip.value));
}

}  // namespace
