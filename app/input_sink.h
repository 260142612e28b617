#pragma once
// Where the headless runner sends scripted input: the engine's input layer.
#include "app/input_script.h"

namespace engine {
class Input;
class UISystem;
}  // namespace engine

namespace burglar {

class InputSink {
 public:
  virtual ~InputSink() = default;
  // Takes effect in the next frame's input phase.
  virtual void Deliver(const InputEvent& event) = 0;
};

// Pointer events go to the input subsystem; clicks ask the UI system to click the named object.
class EngineInputSink final : public InputSink {
 public:
  EngineInputSink(engine::Input& input, engine::UISystem& ui) : input_(input), ui_(ui) {}
  void Deliver(const InputEvent& event) override;

 private:
  engine::Input& input_;
  engine::UISystem& ui_;
};

}  // namespace burglar
