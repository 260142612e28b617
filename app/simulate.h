#pragma once
// `burglar simulate`: a headless run on the simulated clock that records a trace.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"

namespace engine {
class Engine;
}

namespace burglar {

class Autoplay;
class InputSink;

struct SimulateOptions {
  int scene = 0;                               // [Limit: 0..6] scene to start from
  std::optional<std::filesystem::path> input;  // input script
  bool autoplay = false;                       // let the bot play
  uint64_t seed = 1;                           // random numbers
  double seconds = 60.0;                       // [Units: s] game time to run
  std::optional<std::filesystem::path> save;   // settings database; the data folder's when unset
  std::optional<std::filesystem::path> trace;  // JSON lines file; no file when unset
  std::filesystem::path contentDir;
  bool quiet = false;           // drop engine info lines on standard error
  std::function<bool()> until;  // when set, the run ends early once it returns true (per frame)
  // Which of scene, seed and seconds the command line gave: a recorded session names its own
  // scene and seed (giving them too is refused) and its length (the default for `seconds`).
  bool sceneGiven = false;
  bool seedGiven = false;
  bool secondsGiven = false;
};

inline constexpr float kFrameStep = 1.0f / 60.0f;  // [Units: s]
// The longest run `simulate` plays: about eleven and a half days of game time (60 million
// frames), far beyond any test or soak and far below where a frame count could overflow.
inline constexpr double kMaxRunSeconds = 1'000'000.0;  // [Units: s]

// The frames a run of `seconds` plays: seconds / kFrameStep, rounded up (a hair's breadth below
// a whole frame counts as that frame). 0 for what is less than a millionth of a frame, and for
// what is not a finite positive number; nothing beyond kMaxRunSeconds is to be asked for.
int64_t FrameCount(double seconds);

// Why `seconds` cannot be the length of a run ("" when it can): fewer than one frame, or more
// than `maxSeconds`.
std::string CheckRunSeconds(double seconds, double maxSeconds = kMaxRunSeconds);

// Every option is checked (scene number, content, input script, trace file) before the save is
// opened, so a bad command line touches no save. A recorded session (an input script with a
// session line) starts from its scene and seed on a fresh save filled with its save values: a
// temporary one, or the file `save` names, which must not exist yet. It runs as long as the
// session did unless `seconds` was given. Exit status 0, 1 when the scene would not
// load, 2 for a bad option (one message on `err`). `onLine` sees each trace line as it is made.
int RunSimulate(const SimulateOptions& options, std::ostream& err,
                const std::function<void(const std::string& line)>& onLine = nullptr);

// Whether two paths name one file: the same file where both exist, else the same place.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Runs frames of kFrameStep until `seconds` of game time have passed. A scripted event at time t
// goes in before the first frame whose game time (Time::timeExact, as traces show it) is t or
// later; the bot, when given, acts after the script.
// `until`, when given, is asked after each frame and ends the run early when it returns true.
void RunFrames(engine::Engine& engine, InputSink& sink, const std::vector<InputEvent>& events,
               double seconds, Autoplay* bot = nullptr,
               const std::function<bool()>& until = nullptr);

}  // namespace burglar
