/*
 * Drives a headless engine frame by frame for tests and keeps both what went in and what came out.
 * The constructor resets the static state, builds services and engine, and puts a recording sink
 * in front of the engine's own one. Scripts, the bot and WalkTo advance through Play, while trace
 * lines collect in lines_ and delivered events in the sink. The statics belong to the process, so
 * two runs alive at once would reset each other's state.
 */
#include "tests/support/game_run.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/nav/navigation_world.h"
#include "engine/render/camera.h"
#include "game/auction/sell_object.h"
#include "game/audio/audio_mixer.h"
#include "game/core/global.h"
#include "game/services/level_length_timer.h"
#include "game/services/my_ads.h"
#include "game/services/my_analytics.h"
#include "game/theft/object_logic.h"

namespace test {

// State held in statics outlives an engine, so a class missing from this list carries its values
// from one run into the next.
void ResetGameStatics() {
  game::core::Global::ResetStatics();
  game::audio::AudioMixer::ResetStatics();
  game::theft::ObjectLogic::ResetStatics();
  game::auction::SellObject::ResetStatics();
  Quillmoor::Scripts::MyAnalytics::MyAnalytics::ResetStatics();
  Quillmoor::Scripts::MyAnalytics::LevelLengthTimer::Value = 0.0f;
  Quillmoor::Scripts::MyAds::MyAds::ResetStatics();
}

// ownSave_ is declared before save_, so it already exists when save_ takes its pointer. The trace
// callback holds `this`, which ties it to this object's address.
GameRun::GameRun(engine::MemorySettings* save, uint64_t seed)
    : ownSave_(save ? nullptr : std::make_unique<engine::MemorySettings>()),
      save_(save ? save : ownSave_.get()),
      trace_([this](const std::string& line) { lines_.push_back(line); }),
      seed_(seed) {
  ResetGameStatics();
  types_ = burglar::CreateTypeRegistry();
  services_ = std::make_unique<burglar::HeadlessServices>(trace_, *save_, seed, diagnostics_);
  game_ = burglar::CreateEngine(*types_, services_->services(), BURGLAR_CONTENT_DIR);
  sink_ = std::make_unique<RecordingSink>(*game_.engine, *game_.media.input, *game_.media.ui);
}

GameRun::~GameRun() {
  // The engine goes before the reset, so whatever its teardown leaves in the statics is cleared
  // too.
  game_.engine.reset();
  ResetGameStatics();
}

void GameRun::Start(int scene) {
  const engine::LoadResult r = game_.engine->LoadSceneNow(scene);
  if (!r) throw std::runtime_error(r.error.ToString());
}

void GameRun::Play(double seconds, const std::vector<burglar::InputEvent>& script,
                   burglar::Autoplay* bot) {
  std::vector<burglar::InputEvent> shifted = script;
  // Scripts count from the call, the frame runner from the engine's clock: at 12.5 s a click at
  // 1.0 becomes 13.5. Shifting a copy leaves the caller's script reusable.
  for (burglar::InputEvent& e : shifted) e.t += Now();
  burglar::RunFrames(*game_.engine, *sink_, shifted, seconds, bot);
}

burglar::Autoplay* GameRun::Bot() {
  // Made on first use and then kept, so later Play calls continue with the same bot. The run owns
  // it.
  if (!bot_) bot_ = burglar::CreateAutoplayBot(seed_);
  return bot_.get();
}

double GameRun::Now() const {
  return game_.engine->time().timeExact;
}
int GameRun::scene() const {
  return game_.engine->activeSceneIndex();
}

std::vector<std::string> GameRun::Lines(const std::string& fragment, size_t from) const {
  std::vector<std::string> out;
  // Passing an earlier trace().size() as `from` searches only what was logged since. The match is
  // plain text, so `"n":1` also finds `"n":10`.
  for (size_t i = from; i < lines_.size(); ++i)
    if (lines_[i].find(fragment) != std::string::npos) out.push_back(lines_[i]);
  return out;
}

double GameRun::TimeOf(const std::string& line) {
  return nlohmann::json::parse(line).at("t").get<double>();
}

burglar::InputEvent GameRun::Click(double t, const std::string& target) {
  burglar::InputEvent e;
  e.t = t;
  e.op = burglar::InputEvent::Op::Click;
  e.target = target;
  return e;
}

burglar::InputEvent GameRun::Pointer(double t, burglar::InputEvent::Op op, glm::vec2 at) {
  burglar::InputEvent e;
  e.t = t;
  e.op = op;
  e.position = at;
  return e;
}

// The root's first child gives the position, with the root itself as fallback. With no player set
// the result is the origin, not an error.
glm::vec3 GameRun::BurglarPosition() const {
  const engine::SceneObject* root = game::core::Global::Player.get();
  if (!root) return glm::vec3(0.0f);
  const engine::Transform* model = root->transform().GetChild(0);
  return model ? model->position() : root->transform().position();
}

bool GameRun::WalkTo(glm::vec3 goal, double seconds, float near) {
  using Op = burglar::InputEvent::Op;
  const glm::vec2 press(540.0f, 480.0f);  // the joystick area's middle
  const double end = Now() + seconds;
  bool arrived = false;
  // The tolerance keeps rounding in the summed clock from adding one more frame.
  while (Now() < end - 1e-9) {
    const glm::vec3 from = BurglarPosition();
    if (glm::distance(glm::vec2(from.x, from.z), glm::vec2(goal.x, goal.z)) < near) {
      arrived = true;
      break;
    }
    glm::vec3 toward = goal;
    if (const auto* nav = game_.engine->Get<engine::NavigationWorld>()) {
      for (const glm::vec3& corner : nav->FindPath(from, goal)) {
        // Corners almost underfoot give no useful direction, so the first one farther than 0.3 is
        // taken. If there is none, he heads straight for the goal.
        if (glm::distance(glm::vec2(corner.x, corner.z), glm::vec2(from.x, from.z)) > 0.3f) {
          toward = corner;
          break;
        }
      }
    }
    // Yaw is measured from +z towards +x, so a target due +x gives 90 degrees. With the camera
    // also at 90 the difference is 0, and the stick is pushed along +y.
    float yaw = std::atan2(toward.x - from.x, toward.z - from.z) * engine::mathf::kRad2Deg;
    if (const engine::Camera* camera = engine::Camera::Main(*game_.engine))
      yaw -= camera->object().transform().eulerAngles().y;
    const float h = yaw * engine::mathf::kDeg2Rad;
    if (!holding_) {
      // A drag begins where the finger is once it has moved past the drag threshold; the
      // joystick measures from there.
      Play(burglar::kFrameStep, {Pointer(0.0, Op::Down, press)});
      Play(burglar::kFrameStep, {Pointer(0.0, Op::Move, press + glm::vec2(0.0f, 20.0f))});
      holding_ = true;
    }
    // The offset must start where the drag began, not at the press: begin is (540, 500), and an
    // angle of 90 degrees moves the pointer to (740, 500).
    const glm::vec2 begin = press + glm::vec2(0.0f, 20.0f);
    Play(burglar::kFrameStep,
         {Pointer(0.0, Op::Move, begin + 200.0f * glm::vec2(std::sin(h), std::cos(h)))});
  }
  // The finger is lifted on timeout as well as on arrival, at the cost of one more frame. If he
  // was near from the start, nothing was pressed and nothing is sent.
  if (holding_) Play(burglar::kFrameStep, {Pointer(0.0, Op::Up, press)});
  holding_ = false;
  return arrived;
}

void GameRun::RecordingSink::Deliver(const burglar::InputEvent& event) {
  burglar::InputEvent kept = event;
  // Only the kept copy is restamped. The clock still shows the previous frame at this point, hence
  // the added step.
  kept.t = engine_.time().timeExact + burglar::kFrameStep;
  events.push_back(kept);
  sink_.Deliver(event);
}

std::string GameRun::RecordedScript() const {
  std::string out;
  for (const burglar::InputEvent& e : sink_->events) {
    nlohmann::json j;
    j["t"] = e.t;
    switch (e.op) {
      case burglar::InputEvent::Op::Down:
        j["op"] = "down";
        break;
      case burglar::InputEvent::Op::Move:
        j["op"] = "move";
        break;
      case burglar::InputEvent::Op::Up:
        j["op"] = "up";
        break;
      case burglar::InputEvent::Op::Click:
        j["op"] = "click";
        break;
    }
    // Clicks are addressed by target name, the other operations by position.
    if (e.op == burglar::InputEvent::Op::Click) {
      j["target"] = e.target;
    } else {
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      if (e.id != 0) j["id"] = e.id;
    }
    out += j.dump() + "\n";
  }
  return out;
}

}  // namespace test
