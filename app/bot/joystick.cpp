#include "app/bot/joystick.h"

#include <cmath>

#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/player/player_controller.h"

namespace burglar::bot {

namespace {

constexpr int kJoystickFinger = 0;
constexpr int kTapFinger = 1;
constexpr float kDragLength = 220.0f;  // [Units: px] past full strength (200 px)
constexpr float kDragStart = 30.0f;    // [Units: px] the first slide that starts a drag
constexpr double kTapPause = 0.6;      // [Units: s] between two taps on screens
constexpr double kStuckTime = 1.5;     // [Units: s] without progress before a detour
constexpr double kDetourTime = 0.6;    // [Units: s]
constexpr float kProgress = 0.3f;      // [Units: world units] moved that counts as headway

void Send(InputSink& input, double now, InputEvent::Op op, glm::vec2 position, int id) {
  InputEvent event;
  event.t = now;
  event.op = op;
  event.position = position;
  event.id = id;
  input.Deliver(event);
}

bool IsInside(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
  return object.transform().IsChildOf(ancestor.transform());
}

}  // namespace

void Joystick::NewLevel(double now) {
  pressPoint_.reset();
  lastProgressAt_ = now;
}

void Joystick::Walk(engine::Engine& engine, InputSink& input, glm::vec3 from, glm::vec3 toward,
                    float cameraYaw, double now) {
  // Walking into a wall or a resident's back: try another way for a moment.
  if (glm::distance(from, lastPosition_) > kProgress) {
    lastPosition_ = from;
    lastProgressAt_ = now;
  } else if (now - lastProgressAt_ > kStuckTime) {
    detourUntil_ = now + kDetourTime;
    detourAngle_ = random_.Range(60.0f, 120.0f) * (random_.Range(0, 2) == 0 ? -1.0f : 1.0f);
    lastProgressAt_ = now;
  }

  float worldYaw = std::atan2(toward.x - from.x, toward.z - from.z) * engine::mathf::kRad2Deg;
  if (now < detourUntil_) worldYaw += detourAngle_;
  const float heading = (worldYaw - cameraYaw) * engine::mathf::kDeg2Rad;
  const glm::vec2 direction(std::sin(heading), std::cos(heading));

  if (!holding_) {
    // Touch down, then a short slide in the heading: the drag starts there, and that point is
    // the joystick's centre from then on.
    const glm::vec2 press = PressPoint(engine);
    Send(input, now, InputEvent::Op::Down, press, kJoystickFinger);
    dragCentre_ = press + kDragStart * direction;
    Send(input, now, InputEvent::Op::Move, dragCentre_, kJoystickFinger);
    holding_ = true;
  }
  finger_ = dragCentre_ + kDragLength * direction;
  Send(input, now, InputEvent::Op::Move, finger_, kJoystickFinger);
}

void Joystick::Release(InputSink& input, double now) {
  if (holding_) Send(input, now, InputEvent::Op::Up, finger_, kJoystickFinger);
  holding_ = false;
}

void Joystick::Stand(InputSink& input, double now) {
  Release(input, now);
  lastProgressAt_ = now;
}

bool Joystick::Tap(engine::Engine& engine, InputSink& input, const engine::SceneObject& target,
                   double now) {
  if (!tapReady(now)) return false;
  auto* rect = target.GetComponent<engine::UIRect>();
  auto* ui = engine.Get<engine::UISystem>();
  if (!rect || !ui || !rect->canvas()) return false;
  const glm::vec2 centre = rect->ScreenCenter();
  const engine::SceneObject* top = ui->Raycast(centre);
  if (!top || !IsInside(*top, target)) return false;
  Send(input, now, InputEvent::Op::Down, centre, kTapFinger);
  Send(input, now, InputEvent::Op::Up, centre, kTapFinger);
  nextTapAt_ = now + kTapPause;
  return true;
}

// A point of the joystick area: the lower middle of the screen when the topmost element there
// belongs to the joystick's object, else the nearest point of a coarse grid where it does.
glm::vec2 Joystick::PressPoint(engine::Engine& engine) {
  if (pressPoint_) return *pressPoint_;
  const glm::vec2 screen = engine.screenSize();
  const glm::vec2 preferred(screen.x * 0.5f, screen.y * 0.25f);
  pressPoint_ = preferred;
  auto* ui = engine.Get<engine::UISystem>();
  const engine::SceneObject* joystick = nullptr;
  for (engine::Component* c : engine.CreatedComponents<game::player::PlayerController>())
    if (!c->isDestroyed() && c->object().activeInHierarchy()) {
      joystick = &c->object();
      break;
    }
  if (!ui || !joystick) return *pressPoint_;
  const auto onJoystick = [&](glm::vec2 p) {
    const engine::SceneObject* hit = ui->Raycast(p);
    return hit && IsInside(*hit, *joystick);
  };
  if (onJoystick(preferred)) return *pressPoint_;
  std::optional<glm::vec2> best;
  for (float y = 40.0f; y < screen.y; y += 80.0f) {
    for (float x = 40.0f; x < screen.x; x += 80.0f) {
      const glm::vec2 p(x, y);
      if (best && glm::distance(p, preferred) >= glm::distance(*best, preferred)) continue;
      if (onJoystick(p)) best = p;
    }
  }
  if (best) pressPoint_ = best;
  return *pressPoint_;
}

}  // namespace burglar::bot
