#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/nav/navigation_world.h"
#include "engine/platform/seeded_random.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_logic.h"
#include "game/core/global.h"
#include "game/player/player_controller.h"

namespace burglar {

namespace {

using engine::SceneObject;
using game::core::Global;

constexpr float kDragLength = 160.0f;  // [Units: px] a full-strength joystick drag
constexpr double kClickPause = 1.0;    // [Units: s] between two button clicks
constexpr double kStuckTime = 2.0;     // [Units: s] without progress before a detour
constexpr double kDetourTime = 0.7;    // [Units: s]
constexpr float kArrived = 0.5f;       // [Units: world units] a path corner counts as reached

bool IsInside(const SceneObject& object, const SceneObject& ancestor) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->object() == &ancestor) return true;
  }
  return false;
}

std::string PathOf(const SceneObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent()) {
    path = t->object().name() + "/" + path;
  }
  return path;
}

// The burglar's walking body: the root's first child carries the character mover.
const SceneObject* Burglar() {
  const SceneObject* root = Global::Player.get();
  if (!root) return nullptr;
  const engine::Transform* model = root->transform().GetChild(0);
  return model ? &model->object() : root;
}

class AutoplayBot final : public Autoplay {
 public:
  explicit AutoplayBot(uint64_t seed) : random_(seed) {}

  void BeforeFrame(engine::Engine& engine, InputSink& input, double now) override {
    if (engine.activeSceneIndex() != scene_) {
      Release(input, now);
      scene_ = engine.activeSceneIndex();
      pressPoint_.reset();
      lastProgressAt_ = now;
    }
    game::core::GameLogic* level = Global::GameLogic.get();
    if (!level) {
      Release(input, now);
      return;
    }
    if (ClickScreenButton(engine, input, *level, now)) return;
    std::optional<glm::vec3> goal = Goal(engine, *level);
    const SceneObject* burglar = Burglar();
    if (!goal || !burglar || Global::LevelLose) {
      Release(input, now);
      return;
    }
    Walk(engine, input, burglar->transform().position(), *goal, now);
  }

 private:
  // On the win or losing screen, clicks its button that goes on (next level, or restart).
  bool ClickScreenButton(engine::Engine& engine, InputSink& input, game::core::GameLogic& level,
                         double now) {
    SceneObject* screen = nullptr;
    std::vector<std::string> wanted;
    if (level.interface_won && level.interface_won->activeInHierarchy()) {
      screen = level.interface_won.get();
      wanted = {"GoNextLevel"};
    } else if (level.interface_losing && level.interface_losing->activeInHierarchy()) {
      screen = level.interface_losing.get();
      wanted = {"RestartLevel", "ReloadLevel"};
    }
    if (!screen) return false;
    Release(input, now);
    if (now < nextClickAt_) return true;
    engine::Button* chosen = nullptr;
    for (engine::Button* button : engine.FindAll<engine::Button>()) {
      if (!button->interactable || !IsInside(button->object(), *screen)) continue;
      for (const engine::Binding& binding : button->onClick) {
        if (std::find(wanted.begin(), wanted.end(), binding.operation) != wanted.end()) {
          chosen = button;
        }
      }
      if (chosen) break;
    }
    if (!chosen) return true;  // the screen shows nothing to go on with yet
    InputEvent click;
    click.t = now;
    click.op = InputEvent::Op::Click;
    click.target = PathOf(chosen->object());
    input.Deliver(click);
    nextClickAt_ = now + kClickPause;
    return true;
  }

  // The nearest loot item still in the house, or the car once everything is taken or while a
  // large item rides on the burglar's back.
  std::optional<glm::vec3> Goal(engine::Engine& engine, const game::core::GameLogic& level) const {
    const SceneObject* burglar = Burglar();
    const SceneObject* car = level.Car.get();
    if (!burglar) return std::nullopt;
    const glm::vec3 from = burglar->transform().position();
    if (!Global::gruz && level.HidenObject > 0) {
      if (const SceneObject* loot = engine.FindObject("HiddenObject")) {
        std::optional<glm::vec3> nearest;
        for (const engine::Transform* child : loot->transform().children()) {
          if (!child->object().activeInHierarchy()) continue;
          const glm::vec3 p = child->position();
          if (!nearest || glm::distance(p, from) < glm::distance(*nearest, from)) nearest = p;
        }
        if (nearest) return nearest;
      }
    }
    if (car) return car->transform().position();
    return std::nullopt;
  }

  void Walk(engine::Engine& engine, InputSink& input, glm::vec3 from, glm::vec3 goal, double now) {
    glm::vec3 toward = goal;
    if (const auto* nav = engine.Get<engine::NavigationWorld>()) {
      for (const glm::vec3& corner : nav->FindPath(from, goal)) {
        if (glm::distance(glm::vec2(corner.x, corner.z), glm::vec2(from.x, from.z)) > kArrived) {
          toward = corner;
          break;
        }
      }
    }
    // Walking into a wall or a resident's back: try another way for a moment.
    if (glm::distance(from, lastPosition_) > 0.2f || Global::voryet) {
      lastPosition_ = from;
      lastProgressAt_ = now;
    } else if (now - lastProgressAt_ > kStuckTime) {
      detourUntil_ = now + kDetourTime;
      detourAngle_ = random_.Range(60.0f, 120.0f) * (random_.Range(0, 2) == 0 ? -1.0f : 1.0f);
      lastProgressAt_ = now;
    }

    float worldYaw = std::atan2(toward.x - from.x, toward.z - from.z) * engine::mathf::kRad2Deg;
    if (now < detourUntil_) worldYaw += detourAngle_;
    float cameraYaw = 0.0f;
    if (const engine::Camera* camera = engine::Camera::Main(engine)) {
      cameraYaw = camera->object().transform().eulerAngles().y;
    }
    const float heading = (worldYaw - cameraYaw) * engine::mathf::kDeg2Rad;
    const glm::vec2 press = PressPoint(engine);
    const glm::vec2 finger = press + kDragLength * glm::vec2(std::sin(heading), std::cos(heading));

    if (!holding_) Send(input, now, InputEvent::Op::Down, press);
    holding_ = true;
    Send(input, now, InputEvent::Op::Move, finger);
    finger_ = finger;
  }

  // A point of the joystick area: the screen point nearest the lower middle whose topmost
  // element belongs to the joystick's object.
  glm::vec2 PressPoint(engine::Engine& engine) {
    if (pressPoint_) return *pressPoint_;
    const glm::vec2 screen = engine.screenSize();
    const glm::vec2 preferred(screen.x * 0.5f, screen.y * 0.25f);
    pressPoint_ = preferred;
    auto* ui = engine.Get<engine::UISystem>();
    auto* joystick = engine.FindFirst<game::player::PlayerController>();
    if (!ui || !joystick) return *pressPoint_;
    std::optional<glm::vec2> best;
    for (float y = 40.0f; y < screen.y; y += 80.0f) {
      for (float x = 40.0f; x < screen.x; x += 80.0f) {
        const glm::vec2 p(x, y);
        SceneObject* hit = ui->Raycast(p);
        if (!hit || !IsInside(*hit, joystick->object())) continue;
        if (!best || glm::distance(p, preferred) < glm::distance(*best, preferred)) best = p;
      }
    }
    if (best) pressPoint_ = best;
    return *pressPoint_;
  }

  void Release(InputSink& input, double now) {
    if (holding_) Send(input, now, InputEvent::Op::Up, finger_);
    holding_ = false;
  }

  static void Send(InputSink& input, double now, InputEvent::Op op, glm::vec2 position) {
    InputEvent event;
    event.t = now;
    event.op = op;
    event.position = position;
    input.Deliver(event);
  }

  engine::SeededRandom random_;
  int scene_ = -2;
  bool holding_ = false;
  glm::vec2 finger_{0.0f};
  std::optional<glm::vec2> pressPoint_;
  double nextClickAt_ = 0.0;
  glm::vec3 lastPosition_{0.0f};
  double lastProgressAt_ = 0.0;
  double detourUntil_ = -1.0;
  float detourAngle_ = 0.0f;
};

}  // namespace

std::unique_ptr<Autoplay> CreateAutoplayBot(uint64_t seed) {
  return std::make_unique<AutoplayBot>(seed);
}

}  // namespace burglar
