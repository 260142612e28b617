#pragma once
// The first line of a recorded session: where the session began, so that a headless run can
// start from the same place. It names the scene, the seed of the random numbers and every value
// the save held when the session started (the values themselves, never the save's path):
//   {"session": {"scene": 0, "seed": 1234, "save": {"level": 3, "sound": 1}}}
// The last line of a recording marks the game time the session ended at:
//   {"t": 42.5, "op": "end"}
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/storage/stored_settings.h"

namespace burglar {

struct SessionStart {
  int scene = 0;                                    // [Limit: 0..6]
  uint64_t seed = 1;                                // random numbers
  std::map<std::string, engine::StoredValue> save;  // every key the save held, with its value
};

// The line as a recording writes it (no line break).
std::string SessionStartLine(const SessionStart& start);

// Reads a session line's "session" value into `start`; what is wrong with it, or "".
std::string ReadSessionStart(const nlohmann::json& session, SessionStart& start);

// Writes every value into `save` as one batch (a fresh store for a run that replays a session).
void SeedSave(engine::StoredSettings& save, const SessionStart& start);

}  // namespace burglar
