#include "app/cli.h"

#include <ostream>

namespace burglar {

int RunCommandLine(const std::vector<std::string>& /*args*/, std::ostream& /*out*/,
                   std::ostream& /*err*/) {
  return 0;
}

}  // namespace burglar
