// Animation controller text into the controller parser, then driving a live controller.
#include <cstddef>
#include <cstdint>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckControllerText(fuzz::Text(data, size)));
  return 0;
}
