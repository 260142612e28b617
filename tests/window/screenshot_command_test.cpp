// `burglar screenshot`: a PNG of the requested size, or a clear refusal that runs nothing.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "app/render_screenshot.h"
#include "tests/support/game_run.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Joins four bytes with the most significant first, so 00 00 00 5A gives 90. The cast to uint8_t
// keeps a byte of 0x80 or more from being sign-extended where char is signed. The caller must make
// sure that at + 4 bytes exist.
uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// A valid baseline: a test that changes one field knows a refusal comes from that field. The small
// picture and quarter second keep runs short.
burglar::ScreenshotOptions Options(const test::TempDir& dir) {
  burglar::ScreenshotOptions o;
  o.scene = 1;
  o.seconds = 0.25;
  o.width = 90;
  o.height = 160;
  o.out = dir / "shot.png";
  o.contentDir = BURGLAR_CONTENT_DIR;
  return o;
}

TEST(ScreenshotCommand, WritesAPngOfTheRequestedSize) {
  test::ResetGameStatics();
  test::TempDir dir;
  std::ostringstream out, err;
  const int status = burglar::RunScreenshot(Options(dir), out, err);
  // Reset before the status is looked at, because the skip and the asserts below return early.
  test::ResetGameStatics();
  // Status 1 alone is not enough to skip: any other failure must still reach the assert below.
  if (status == 1 && err.str().find("cannot draw offscreen") != std::string::npos)
    GTEST_SKIP() << err.str();
  ASSERT_EQ(status, 0) << err.str();
  const std::string png = test::ReadFile(dir / "shot.png");
  // The signature takes 8 bytes, the first chunk's length and type 8 more, then width is at 16 to
  // 19 and height at 20 to 23. BigEndian does not check its range, so a shorter file must stop
  // here.
  ASSERT_GT(png.size(), 24u);
  // Byte 0 of a PNG is 0x89, not a letter, so the comparison starts at byte 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(BigEndian(png, 16), 90u);  // IHDR width, height
  EXPECT_EQ(BigEndian(png, 20), 160u);
}

TEST(ScreenshotCommand, NoDisplayAndNoRuntimeFolderPrintNoError) {
  // A desktop session's variables missing or stale is nothing the user did wrong: the picture is
  // drawn offscreen with nothing said about it on standard error.
  test::TempDir dir;
  const std::map<std::string, std::string> cases[] = {
      {{"XDG_RUNTIME_DIR", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
      {{"XDG_RUNTIME_DIR", (dir / "gone").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
      {{"XDG_RUNTIME_DIR", "relative/run"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}},
  };
  for (const auto& env : cases) {
    // at() throws on a missing key, so each case has to name XDG_RUNTIME_DIR.
    SCOPED_TRACE(env.at("XDG_RUNTIME_DIR"));
    // A process of its own gets its own environment, and its captured standard error includes what
    // libraries print directly.
    const test::ProcessResult r =
        test::RunProcess(BURGLAR_BINARY,
                         {"screenshot", "--scene", "1", "--seconds", "0.1", "--size", "90x160",
                          "--out", (dir / "shot.png").string()},
                         env);
    if (r.exitCode == 1 && r.err.find("cannot draw offscreen") != std::string::npos)
      GTEST_SKIP() << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
  }
}

TEST(ScreenshotCommand, RefusesBadOptionsBeforeRunning) {
  test::TempDir dir;
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer, which also
    // fixes their auto parameters.
    void (*change)(burglar::ScreenshotOptions&, const test::TempDir&);
    const char* message;
  };
  const Case cases[] = {
      {"scene out of range", [](auto& o, const auto&) { o.scene = 7; }, "scene 7 does not exist"},
      {"no time", [](auto& o, const auto&) { o.seconds = 0; }, "--seconds"},
      {"out is a folder", [](auto& o, const auto& d) { o.out = d.path(); }, "is a folder"},
      {"missing input script", [](auto& o, const auto& d) { o.input = d / "none.jsonl"; },
       "input script"},
      {"call without an operation", [](auto& o, const auto&) { o.calls = {"Level"}; },
       "expected OBJECT:OPERATION"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    burglar::ScreenshotOptions o = Options(dir);
    c.change(o, dir);
    std::ostringstream out, err;
    // Status 2 marks refused options, apart from the 1 that goes with being unable to draw.
    EXPECT_EQ(burglar::RunScreenshot(o, out, err), 2);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
  }
}

TEST(ScreenshotCommand, SizesAreWidthByHeight) {
  int w = 0, h = 0;
  EXPECT_TRUE(burglar::ParseSize("540x960", w, h));
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // 15x960 and 540x5000 have the right form and are refused for their numbers alone.
  for (const char* bad :
       {"540", "x960", "540x", "540x960x2", "15x960", "540x5000", "-5x9", "a x b"})
    EXPECT_FALSE(burglar::ParseSize(bad, w, h)) << bad;
}

}  // namespace
