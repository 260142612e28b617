// How tools see reflected fields: values as one line of text, lists with their items.
#include "engine/core/field_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/reflection.h"

namespace engine {
namespace {

TEST(FieldValue, ValuesReadAsOneLineOfText) {
  const struct {
    FieldValue value;
    const char* text;
  } cases[] = {
      {true, "true"},
      {int32_t{-3}, "-3"},
      {2.5f, "2.5"},
      {0.1f, "0.1"},
      {std::string("Car_01"), "\"Car_01\""},
      {glm::vec2(1.0f, -2.0f), "(1, -2)"},
      {glm::vec3(0.0f, 0.5f, 3.0f), "(0, 0.5, 3)"},
      {glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), "(1, 0, 0, 1)"},
      {FieldText{"null"}, "null"},
  };
  // The expected text is also the failure message, since a loop over cases does not otherwise say
  // which one failed.
  for (const auto& c : cases) EXPECT_EQ(FieldValueText(c.value), c.text) << c.text;
}

TEST(FieldValue, ListsShowTheirCountAndAsManyItemsAsFitOnALine) {
  // The decay strips const and the reference so that the traits are looked up for the plain vector
  // type. std::get throws if a list ever reads as something other than FieldText, which fails the
  // test.
  const auto text = [](const auto& list) {
    using L = std::decay_t<decltype(list)>;
    return std::get<FieldText>(FieldValueTraits<L>::Get(list)).text;
  };
  EXPECT_EQ(text(std::vector<float>{}), "0 items");
  EXPECT_EQ(text(std::vector<float>{1.5f, 2.0f, 2.5f}), "3 items: 1.5, 2, 2.5");
  EXPECT_EQ(text(std::vector<Ref<Object>>{nullptr}), "1 item: null");
  // Written out in full, this list would take about 700 characters (100 items of five digits plus
  // separators), so it has to be cut. The count in front still tells the full 100.
  const std::string many = text(std::vector<int32_t>(100, 12345));
  EXPECT_EQ(many.rfind("100 items: 12345, ", 0), 0u) << many;
  EXPECT_LT(many.size(), 100u) << many;
  EXPECT_EQ(many.substr(many.size() - 3), "...") << many;
  // A list is shown, never written.
  std::vector<float> list{1.0f};
  EXPECT_FALSE(FieldValueTraits<std::vector<float>>::Set(list, FieldText{"2 items"}));
}

}  // namespace
}  // namespace engine
