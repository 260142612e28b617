#pragma once
// `burglar screenshot`: plays a scene headless on the simulated clock for a while, drawing every
// frame offscreen, and writes the last one to a PNG file. Works without a display (SDL's
// offscreen video driver with Mesa).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/picture_size.h"

namespace burglar {

struct ScreenshotOptions {
  int scene = 1;                               // [Limit: 0..6]
  std::optional<std::filesystem::path> input;  // input script
  double seconds = 1.0;                        // [Units: s] game time before the picture
  std::filesystem::path out;                   // PNG file
  int width = 540;                             // [Units: px] of the picture
  int height = 960;
  bool autoplay = false;
  uint64_t seed = 1;
  // Settings database read and written by the run; a fresh in-memory one when unset.
  std::optional<std::filesystem::path> save;
  // "Object:Operation" pairs called after the first frame, as a button bound to them would.
  std::vector<std::string> calls;
  std::filesystem::path contentDir;
  // Draw the inspector overlay over the picture, with `select` selected: an object's name or
  // "A/B" path; the burglar when empty.
  bool inspector = false;
  std::string select;
};

// Exit status 0 written, 1 the run failed (scene would not load, no OpenGL, file not written,
// no object to select), 2 a bad option (nothing was run and no save was touched).
int RunScreenshot(const ScreenshotOptions& options, std::ostream& out, std::ostream& err);

}  // namespace burglar
