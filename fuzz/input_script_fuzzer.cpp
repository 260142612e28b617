// Input script text into the script parser.
#include <cstddef>
#include <cstdint>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckInputScriptText(fuzz::Text(data, size)));
  return 0;
}
