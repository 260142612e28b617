// One animation clip on a ClipAnimation in a small scene, loaded and played.
#include <cstddef>
#include <cstdint>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckClipText(fuzz::Text(data, size)));
  return 0;
}
