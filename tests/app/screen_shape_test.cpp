// The engine's screen for a window or picture of any shape: 1080 wide, from 9:16 to 9:21 tall,
// so the UI is laid out for a phone-shaped screen whatever the window.
#include <gtest/gtest.h>

#include "app/render_offscreen.h"

namespace {

TEST(EngineScreen, IsPortraitBetweenNineBySixteenAndNineByTwentyOne) {
  struct Case {
    const char* what;
    int width, height;
    float screenHeight;
  };
  const Case cases[] = {
      {"9:16 phone", 540, 960, 1920},     {"9:20 phone", 1080, 2400, 2400},
      {"9:21 phone", 1080, 2520, 2520},   {"taller than 9:21", 400, 1200, 2520},
      {"square", 1000, 1000, 1920},       {"landscape", 1920, 1080, 1920},
      {"nearly square", 1000, 800, 1920}, {"odd size rounds", 361, 700, 2094},
      {"no size yet", 0, 0, 1920},        {"negative", -5, 300, 1920},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(burglar::EngineScreenFor(c.width, c.height), glm::vec2(1080.0f, c.screenHeight));
  }
}

}  // namespace
