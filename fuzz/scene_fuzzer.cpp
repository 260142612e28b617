// Scene and prefab text into the scene loader, every engine and game type registered.
#include <cstddef>
#include <cstdint>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckSceneText(fuzz::Text(data, size)));
  return 0;
}
