#pragma once
// After a win nobody chases the burglar any more: every live resident walks away and every
// live dog stops running.
namespace engine {
class Engine;
}

namespace game::residents {

void CalmResidents(engine::Engine& engine);

}  // namespace game::residents
