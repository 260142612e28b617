// WAV bytes into the sound clip decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckWavBytes({data, size}));
  return 0;
}
