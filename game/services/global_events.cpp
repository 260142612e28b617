/*
 * Holds the one process-wide list of event channels, built on first use.
 */
#include "game/services/global_events.h"

#include <algorithm>

namespace Quillmoor::Scripts::Utils {

std::vector<GlobalEvents<>*>& GlobalEventsMaitenance::globalEvents() {
  static std::vector<GlobalEvents<>*> channels;
  return channels;
}

void GlobalEventsMaitenance::RegisterNewEventSystem(GlobalEvents<>* eventSystem) {
  auto& channels = globalEvents();
  // A channel registers again whenever its handler list goes from empty to filled, so repeats are
  // dropped here.
  if (std::find(channels.begin(), channels.end(), eventSystem) != channels.end()) return;
  channels.push_back(eventSystem);
}

}  // namespace Quillmoor::Scripts::Utils
