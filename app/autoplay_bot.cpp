#include "app/autoplay.h"

namespace burglar {

// No bot yet: runs with --autoplay play only their input script.
std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t /*seed*/) {
  return nullptr;
}

}  // namespace burglar
