/*
 * Checks the text made from floats and bools. A table fixes the exact form: at most seven
 * significant digits, an exponent for very large or small values and words for those that are not
 * finite. A sweep then checks that the text parses back to the same float.
 */
#include "engine/math/format.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FormatFloat, MatchesTheUsualDefaultText) {
  // 1234567 fits in seven digits and stays plain; 12345678 does not, so it is rounded and gets an
  // exponent. At the small end the switch lies between 0.0001 and 0.00001.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"},
      {1.0f, "1"},
      {2.5f, "2.5"},
      {-0.25f, "-0.25"},
      {2.0f / 3.0f, "0.6666667"},
      {2.0f / 3.0f * 100.0f, "66.66667"},
      {200.0f / 3.0f, "66.66666"},  // 66.666664: eight digits would be needed
      {0.1f, "0.1"},
      {0.1f + 0.2f, "0.3"},
      {100.0f, "100"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {1e10f, "1E+10"},
      {1.5e7f, "1.5E+07"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {1.25e-7f, "1.25E-07"},
      {3.4028235e38f, "3.402823E+38"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
}

TEST(FormatFloat, ValuesWrittenWithSevenDigitsReadBackExactly) {
  // The floats come from decimal text of at most seven digits, such as 2000 * 4999 = 9998000.
  // Arbitrary floats would not do: 200/3 above needs eight digits to read back.
  for (int i = -2000; i <= 2000; ++i) {
    const std::string written[] = {std::to_string(i * 37) + "e-3", std::to_string(i) + "e-7",
                                   std::to_string(i * 4999) + "e2"};
    for (const auto& source : written) {
      float v = std::strtof(source.c_str(), nullptr);
      std::string text = FormatFloat(v);
      EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << source << " -> " << text;
    }
  }
}

TEST(FormatBool, IsCapitalised) {
  EXPECT_EQ(FormatBool(true), "True");
  EXPECT_EQ(FormatBool(false), "False");
}

}  // namespace
}  // namespace engine
