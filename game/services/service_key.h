#pragma once
// Service keys (developer keys, SDK keys, app keys) are installation settings, not scene content.
// A settings holder calls ApplyServiceKey on creation for each of its key fields: a value set in
// the environment or the user's services config file replaces the scene's value, which serves
// when nothing is set. Key values are never written to the game log or a trace.
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace Quillmoor::Scripts::Settings {

// `name` is "<Behaviour>.<field>", e.g. "MyAppsFlyer.devKey".
void ApplyServiceKey(engine::Engine& engine, std::string_view name, std::string& field);

}  // namespace Quillmoor::Scripts::Settings
