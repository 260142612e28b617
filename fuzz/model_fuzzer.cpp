// The bytes of a model file (.glb or .gltf), read, shown under a Model and posed through its clips.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/report.h"
#include "tests/support/input_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Report(test::CheckModelBytes(std::span(data, size)));
  return 0;
}
