#pragma once
// What the game expects of its scenes beyond what loading checks: the named objects, the
// scene-set fields its behaviours need, the make-up of the burglar, the residents, the car and
// the loot, the clip files of the sounds it plays, and paths on the navigation mesh. Each rule
// looks at a live world (a scene loaded into an engine that has not run a frame yet).
#include <set>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace burglar {

struct ContentProblem {
  std::string file;        // "scenes/level2.json"
  std::string objectPath;  // "HiddenObject/Television"; empty when about the file
  std::string message;
  std::string ToString() const;  // "file: object 'path': message"
};

// The clip names the game's code plays through the sound facade ("Sounds/" + name).
const std::vector<std::string>& PlayedClipNames();

// The scene loaded now is the launch scene.
void CheckLaunchScene(const engine::Engine& engine, const std::string& file,
                      std::vector<ContentProblem>& problems);

// The scene loaded now is a level scene; `lots` are the lot names of the auction screen.
void CheckLevelScene(engine::Engine& engine, const std::string& file,
                     const std::set<std::string>& lots, std::vector<ContentProblem>& problems);

}  // namespace burglar
