#pragma once
// Quiet stand-ins for services an engine was created without. Internal to the engine core.
#include <memory>

#include "engine/core/services.h"

namespace engine {

class DefaultServices {
 public:
  virtual ~DefaultServices() = default;
};

// Fills every null pointer of `services` with a default owned by the returned object.
std::unique_ptr<DefaultServices> FillDefaultServices(Services& services);

}  // namespace engine
