#pragma once
// The window's input, turned into the engine's pointer events (the same ones input scripts and
// the bot send):
//   left mouse button     finger 0: drag on the joystick area walks, on the camera area orbits
//   right mouse button    finger 1 (a second finger)
//   touch                 real fingers, numbered from the lowest free pointer id
//   mouse wheel           a two-finger pinch on the camera area (zoom)
//   arrows / WASD         a finger dragged on the joystick area, as far as full speed
//   Esc                   a tap on the settings button
// SDL's window coordinates (origin top-left, y down) become the engine's screen pixels (origin
// bottom-left, y up) at the engine's screen size.
#include <array>
#include <map>

#include <glm/glm.hpp>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {
class Engine;
}

namespace burglar {

class InputSink;

class WindowInput {
 public:
  static constexpr int kMouseLeft = 0;
  static constexpr int kMouseRight = 1;
  static constexpr int kPinchA = 5;
  static constexpr int kPinchB = 6;
  static constexpr int kKeys = 7;
  static constexpr int kTap = 8;
  static constexpr float kKeyDrag =
      190.0f;  // [Units: px] of a 1080 px wide screen: near full speed

  WindowInput(engine::Engine& engine, engine::Input& input) : engine_(engine), input_(input) {}

  // The window's size in SDL's window coordinates (what mouse events use).
  void SetWindowSize(glm::ivec2 size) { windowSize_ = glm::max(size, glm::ivec2(1)); }
  // Window coordinates to the engine's screen pixels.
  glm::vec2 ToScreen(float x, float y) const;
  bool InGame(float x, float y) const;  // a window point on the game, not on the bars

  // Pointer events go to `sink` from now on instead of straight to the engine's input (null:
  // back to the engine's input).
  void RouteTo(InputSink* sink) { sink_ = sink; }

  // Takes one SDL event; true when it was input for the game.
  bool Handle(const SDL_Event& event);
  // Once before each frame: the keys' drag and the end of a wheel pinch.
  void BeforeFrame(float dt);
  // Lets every held pointer go (the window lost focus).
  void ReleaseAll();

  bool TakeOverlayToggle();     // F3 was pressed since the last call
  bool TakeFullscreenToggle();  // F11

 private:
  void Push(int id, engine::PointerKind kind, glm::vec2 position);
  int FreeTouchId() const;
  void Wheel(float notches);
  void TapSettings();

  engine::Engine& engine_;
  engine::Input& input_;
  InputSink* sink_ = nullptr;
  glm::ivec2 windowSize_{540, 960};
  std::map<int, glm::vec2> held_;     // pointer id -> last position
  std::map<long long, int> fingers_;  // SDL finger id -> pointer id
  std::array<bool, 4> keys_{};        // up, down, left, right
  bool steering_ = false;
  glm::vec2 keyAnchor_{0.0f};
  glm::vec2 keyPosition_{0.0f};
  float pinchSeparation_ = 0.0f;  // [Units: px] half the pinch fingers' distance; 0 before any
  glm::vec2 pinchCentre_{0.0f};
  float pinchIdle_ = 0.0f;  // [Units: s] since the last wheel notch
  bool pinching_ = false;
  bool overlayToggle_ = false;
  bool fullscreenToggle_ = false;
};

}  // namespace burglar
