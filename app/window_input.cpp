/*
 * Turns SDL's mouse, wheel, touch and key events into pointer presses, moves and lifts on the
 * game's screen. Mouse and touch events become pointers at once in Handle; the wheel plays a
 * two-finger pinch and the direction keys a dragged finger, both kept up by BeforeFrame, which
 * must run each frame with the time passed. These paths end in Push, which records in `held_` what
 * is down and where. That record decides which releases and moves are passed on, which touch ids
 * are free and what ReleaseAll has to lift.
 */
#include "app/window_input.h"

#include <SDL.h>

#include <algorithm>

#include "app/input_sink.h"
#include "engine/core/engine.h"
#include "engine/math/screen_fit.h"
#include "engine/ui/ui_rect.h"
#include "game/core/settings_button.h"
#include "game/player/camera_controller.h"
#include "game/player/player_controller.h"

namespace burglar {

namespace {

constexpr float kPinchStart = 150.0f;  // [Units: px] half separation of the first pinch
constexpr float kPinchStep = 6.0f;     // [Units: px] each finger moves per wheel notch
constexpr float kPinchLeast = 20.0f;   // [Units: px] half separations a pinch keeps within
constexpr float kPinchMost = 500.0f;
constexpr float kPinchEnd = 0.35f;  // [Units: s] without a notch before the fingers lift
constexpr float kKeyStart = 14.0f;  // [Units: px] first move: just past the drag threshold

// The centre on screen of the first active behaviour of type T that has a rectangle.
template <class T>
bool CentreOf(const engine::Engine& engine, glm::vec2& centre) {
  // Behaviours that are inactive or have no rectangle are passed over. When none is left, `centre`
  // stays unset and the caller must not use it.
  for (T* b : engine.FindAll<T>()) {
    if (!b->isActiveAndEnabled()) continue;
    if (auto* rect = b->object().template GetComponent<engine::UIRect>()) {
      centre = rect->ScreenCenter();
      return true;
    }
  }
  return false;
}

}  // namespace

glm::vec2 WindowInput::ToScreen(float x, float y) const {
  // The game fills a centred rectangle of the window (engine::FitScreen); window y grows down.
  const glm::vec2 screen = engine_.screenSize();
  const engine::ScreenFit fit = engine::FitScreen(glm::vec2(windowSize_), screen);
  const glm::vec2 p = fit.ToScreen({x, y}, screen);
  // Turns y over, as the game's y grows up: on a screen 1920 tall, a fitted point 400 from the top
  // becomes y = 1520.
  return {p.x, screen.y - p.y};
}

bool WindowInput::InGame(float x, float y) const {
  // Tests the window's own coordinates, before ToScreen.
  const engine::ScreenFit fit = engine::FitScreen(glm::vec2(windowSize_), engine_.screenSize());
  return fit.Contains({x, y});
}

// `position` is a copy, so callers may pass an entry of `held_` although a lift erases that entry
// first.
void WindowInput::Push(int id, engine::PointerKind kind, glm::vec2 position) {
  if (kind == engine::PointerKind::Up)
    held_.erase(id);
  else
    held_[id] = position;
  // Without a sink the pointer goes straight to the engine's input; with one it takes the form of
  // a scripted event.
  if (!sink_) {
    input_.Push({.pointerId = id, .kind = kind, .position = position});
    return;
  }
  InputEvent event;
  event.op = kind == engine::PointerKind::Down   ? InputEvent::Op::Down
             : kind == engine::PointerKind::Move ? InputEvent::Op::Move
                                                 : InputEvent::Op::Up;
  event.position = position;
  event.id = id;
  sink_->Deliver(event);
}

int WindowInput::FreeTouchId() const {
  // Takes the lowest id that nothing holds, so ids are reused after a lift. With every id in use
  // the result is -1 and the new finger is ignored.
  for (int id = 0; id < engine::Input::kMaxPointers; ++id)
    if (!held_.contains(id)) return id;
  return -1;
}

bool WindowInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // the touch events carry it
      int id = e.button.button == SDL_BUTTON_LEFT    ? kMouseLeft
               : e.button.button == SDL_BUTTON_RIGHT ? kMouseRight
                                                     : -1;
      if (id < 0) return false;
      const auto bx = static_cast<float>(e.button.x), by = static_cast<float>(e.button.y);
      const glm::vec2 p = ToScreen(bx, by);
      // The bars matter only for a press. A release counts wherever it happens, provided its press
      // was taken, so a drag that ends outside the game still lifts.
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A press on the bars beside the game touches nothing.
        if (!InGame(bx, by)) return false;
        Push(id, engine::PointerKind::Down, p);
      } else if (held_.contains(id))
        Push(id, engine::PointerKind::Up, p);
      return true;
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      const glm::vec2 p = ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      bool used = false;
      // With both buttons down, both pointers move. A mouse that merely hovers is not used.
      for (int id : {kMouseLeft, kMouseRight}) {
        if (!held_.contains(id)) continue;
        Push(id, engine::PointerKind::Move, p);
        used = true;
      }
      return used;
    }
    case SDL_MOUSEWHEEL: {
      // The precise value carries fractions of a notch from smooth scrolling; the whole number
      // serves when it is zero. A purely sideways scroll ends with 0 and is left unused.
      const float notches =
          e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (notches == 0.0f) return false;
      Wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives touch places as fractions of the window: 0.5 across a window 540 wide is 270.
      const float wx = e.tfinger.x * static_cast<float>(windowSize_.x);
      const float wy = e.tfinger.y * static_cast<float>(windowSize_.y);
      const glm::vec2 p = ToScreen(wx, wy);
      const auto finger = static_cast<long long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        if (!InGame(wx, wy)) return false;
        int id = FreeTouchId();
        if (id < 0) return false;
        fingers_[finger] = id;
        Push(id, engine::PointerKind::Down, p);
        return true;
      }
      auto it = fingers_.find(finger);
      // A finger that came down on the bars or found no free id has no entry, so its moves and
      // lift are ignored too.
      if (it == fingers_.end()) return false;
      const int id = it->second;
      if (e.type == SDL_FINGERUP) {
        fingers_.erase(it);
        Push(id, engine::PointerKind::Up, p);
      } else {
        Push(id, engine::PointerKind::Move, p);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
          // Keys only record their state here; BeforeFrame turns it into a drag.
          keys_[0] = down;
          return true;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
          keys_[1] = down;
          return true;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_A:
          keys_[2] = down;
          return true;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_D:
          keys_[3] = down;
          return true;
        case SDL_SCANCODE_ESCAPE:
          // Holding a key makes SDL repeat the press, which would tap the button over and over; F3
          // and F11 are guarded for the same reason.
          if (down && !e.key.repeat) TapSettings();
          return true;
        case SDL_SCANCODE_F3:
          if (down && !e.key.repeat) overlayToggle_ = true;
          return true;
        case SDL_SCANCODE_F11:
          if (down && !e.key.repeat) fullscreenToggle_ = true;
          return true;
        default:
          return false;
      }
    }
    case SDL_WINDOWEVENT:
      // The releases of whatever is held may go to another window, so everything is lifted now.
      // The result stays false, which leaves the event to others.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseAll();
      return false;
    default:
      return false;
  }
}

void WindowInput::Wheel(float notches) {
  if (!pinching_) {
    if (!CentreOf<game::player::CameraController>(engine_, pinchCentre_)) return;
    // Starting over fingers that are already down would press them twice.
    if (held_.contains(kPinchA) || held_.contains(kPinchB)) return;
    pinching_ = true;
    // A pinch begins where the last one let go: the orbit camera measures each move against the
    // other finger's last drag position, so fingers put down elsewhere would make the first
    // notch step the wrong way. The small step leaves room for the whole zoom range either way.
    if (pinchSeparation_ <= 0.0f) pinchSeparation_ = kPinchStart;
    Push(kPinchA, engine::PointerKind::Down, pinchCentre_ - glm::vec2(pinchSeparation_, 0.0f));
    Push(kPinchB, engine::PointerKind::Down, pinchCentre_ + glm::vec2(pinchSeparation_, 0.0f));
  }
  // Each notch restarts the wait after which BeforeFrame lifts the fingers, so steady scrolling
  // stays one pinch.
  pinchIdle_ = 0.0f;
  // Wheel up zooms in: the fingers spread.
  pinchSeparation_ = std::clamp(pinchSeparation_ + kPinchStep * notches, kPinchLeast, kPinchMost);
  // One notch up from 150 gives 156 to either side, so the fingers go from 300 to 312 apart.
  Push(kPinchA, engine::PointerKind::Move, pinchCentre_ - glm::vec2(pinchSeparation_, 0.0f));
  Push(kPinchB, engine::PointerKind::Move, pinchCentre_ + glm::vec2(pinchSeparation_, 0.0f));
}

void WindowInput::TapSettings() {
  glm::vec2 centre;
  if (!CentreOf<game::core::SettingsButton>(engine_, centre)) return;
  if (held_.contains(kTap)) return;
  // Press and lift go in together at the button's centre, so Escape acts as a tap on it and does
  // nothing while no such button is active.
  Push(kTap, engine::PointerKind::Down, centre);
  Push(kTap, engine::PointerKind::Up, centre);
}

void WindowInput::BeforeFrame(float dt) {
  if (pinching_) {
    pinchIdle_ += dt;
    if (pinchIdle_ >= kPinchEnd) {
      pinching_ = false;
      Push(kPinchA, engine::PointerKind::Up, held_[kPinchA]);
      Push(kPinchB, engine::PointerKind::Up, held_[kPinchB]);
    }
  }

  // Opposite keys cancel out, and a sum of zero lifts the finger just as letting go does.
  glm::vec2 dir(static_cast<float>(keys_[3]) - static_cast<float>(keys_[2]),
                static_cast<float>(keys_[0]) - static_cast<float>(keys_[1]));
  if (dir == glm::vec2(0.0f)) {
    if (steering_) {
      steering_ = false;
      Push(kKeys, engine::PointerKind::Up, keyPosition_);
    }
    return;
  }
  // Gives a diagonal the same reach as a straight push: (1, 1) becomes about (0.71, 0.71). A zero
  // vector, which has no direction, has returned above.
  dir = glm::normalize(dir);
  // Scales the key distances, given for a screen 1080 wide, to the current one.
  const float unit = engine_.screenSize().x / 1080.0f;
  if (!steering_) {
    glm::vec2 centre;
    if (!CentreOf<game::player::PlayerController>(engine_, centre)) return;
    steering_ = true;
    // A press, then a short move that begins the drag where the joystick takes its centre.
    keyAnchor_ = centre + dir * kKeyStart * unit;
    Push(kKeys, engine::PointerKind::Down, centre);
    Push(kKeys, engine::PointerKind::Move, keyAnchor_);
    keyPosition_ = keyAnchor_;
    // The full drag waits for the next frame, so the start of the drag and its reach arrive
    // separately.
    return;
  }
  // Measured from the anchor of the first press, so a change of keys swings the finger around the
  // same centre without lifting it.
  const glm::vec2 target = keyAnchor_ + dir * kKeyDrag * unit;
  // Keys held without change send no further moves.
  if (target != keyPosition_) {
    keyPosition_ = target;
    Push(kKeys, engine::PointerKind::Move, target);
  }
}

void WindowInput::ReleaseAll() {
  // A copy, because Push erases from `held_` while the loop runs.
  const std::map<int, glm::vec2> held = held_;
  for (const auto& [id, position] : held) Push(id, engine::PointerKind::Up, position);
  fingers_.clear();
  keys_.fill(false);
  // The fingers behind both flags have just been lifted; left set, BeforeFrame would move or lift
  // them again. `pinchSeparation_` is kept for the next pinch.
  steering_ = false;
  pinching_ = false;
}

bool WindowInput::TakeOverlayToggle() {
  // Reading clears the flag, so a press is reported once; presses made before it is read count as
  // one.
  return std::exchange(overlayToggle_, false);
}

bool WindowInput::TakeFullscreenToggle() {
  return std::exchange(fullscreenToggle_, false);
}

}  // namespace burglar
